// The rendered document inside its container, kept as units (see render.js).
// An edit re-parses only from the unit before it until the units line up
// again with the old ones, and only units whose source changed are rendered
// anew: typing in a 1 MB document costs the edited units, not the document.
import { parseUnits, renderUnit } from './render.js';
import { frontMatterEnd } from './front_matter.js';

// Lines past the edit parsed at first; the window grows until the units line up.
const firstWindow = 40;
// Top-level nodes sit in chunks of about this many: an edit then lays out its
// chunk and the chunk list instead of every block (~200 ms for 1 MB).
const chunkNodes = 256;
// A document of more chunks than this parks those far from the view: their
// nodes leave the page for a fragment and a box of their height stands in.
// Kept on the page, a 1 MB document's nodes cost their style, layout and
// accessibility objects (about 0.4 GB with a screen reader's tree).
const parkingFrom = 8;
// How far around the view chunks stay on the page.
const parkingMargin = '200% 0px';

function pushLineStarts(starts, text, offset) {
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) starts.push(offset + i + 1);
  return starts;
}

// The line starts after [start, end) of the old text, whose lines `first` to
// `last` hold it, was replaced by `insert`.
function splicedLineStarts(old, first, last, start, end, insert) {
  const inserted = pushLineStarts([], insert, start);
  const moved = insert.length - (end - start);
  const tail = first + 1 + inserted.length;
  const starts = new Int32Array(tail + old.length - last - 1);
  starts.set(old.subarray(0, first + 1));
  starts.set(inserted, first + 1);
  for (let i = last + 1; i < old.length; ++i) starts[tail + i - last - 1] = old[i] + moved;
  return starts;
}

// The text of lines [line, end).
function linesOf(text, starts, line, end) {
  return text.slice(starts[line], end < starts.length ? starts[end] : text.length);
}

// The chunk a top-level node sits in, on the page or parked.
function chunkOf(node) {
  const parent = node.parentNode;
  return parent && parent.parkedChunk ? parent.parkedChunk : parent;
}

// Puts a parked chunk's nodes back on the page.
function unpark(chunk) {
  if (!chunk || !chunk.parked) return;
  const nodes = chunk.parked;
  chunk.parked = null;
  chunk.style.height = '';
  chunk.append(nodes);
}

// `height` as the observer measured it: reading it here would lay the page
// out again for every chunk parked after another.
function park(chunk, height) {
  if (chunk.parked || !chunk.isConnected || !chunk.firstChild) return;
  chunk.style.height = height + 'px';
  const nodes = document.createDocumentFragment();
  nodes.parkedChunk = chunk;
  nodes.append(...chunk.childNodes);
  chunk.parked = nodes;
}

// The index of the last element of the sorted `values` at or below `value`, or -1.
function lastAtOrBelow(values, value, key = (v) => v) {
  let low = 0;
  let high = values.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (key(values[mid]) <= value) low = mid + 1; else high = mid;
  }
  return low - 1;
}

export class RenderedDocument {
  // `decorate(fragment)` adjusts each newly rendered unit before it is shown.
  constructor(container, decorate) {
    this.container = container;
    this.decorate = decorate;
    this.nearView = new IntersectionObserver((entries) => this.moved(entries), { rootMargin: parkingMargin });
    this.clear('');
  }

  clear(text) {
    this.text = text;
    this.lineStarts = Int32Array.from(pushLineStarts([0], text, 0));
    this.units = [];
    this.references = Object.create(null);
    this.nearView.disconnect();
    this.container.textContent = '';
  }

  newChunk() {
    const chunk = document.createElement('div');
    chunk.className = 'chunk';
    if (!this.whole) this.nearView.observe(chunk);
    return chunk;
  }

  // Chunks that came near the view or went far from it.
  moved(entries) {
    const parking = this.container.childElementCount > parkingFrom;
    for (const entry of entries) {
      if (entry.isIntersecting || !parking) unpark(entry.target); else park(entry.target, entry.boundingClientRect.height);
    }
  }

  // Keeps `chunk` near its size by moving what it holds beyond that into new chunks after it.
  splitChunk(chunk) {
    while (chunk.childNodes.length > 2 * chunkNodes) {
      const tail = this.newChunk();
      while (tail.childNodes.length < chunkNodes) tail.prepend(chunk.lastChild);
      chunk.after(tail);
    }
  }

  // Every chunk on the page and laid out for good, as printing needs: none
  // is parked again, so diagrams are drawn on the page, never in a fragment.
  showAll() {
    this.whole = true;
    this.nearView.disconnect();
    for (const chunk of this.container.children) unpark(chunk);
    this.container.classList.add('whole');
  }

  // Puts the unit's chunk on the page, for what needs its layout.
  unparkUnit(unit) {
    if (unit.nodes.length) unpark(chunkOf(unit.nodes[0]));
  }

  // Renders `text` from scratch; returns the newly rendered nodes.
  replaceAll(text) {
    this.clear(text);
    const parsed = parseUnits(text, this.references, true);
    this.references = parsed.references;
    const fresh = [];
    const fragment = document.createDocumentFragment();
    let chunk = null;
    for (const unit of parsed.units) {
      const shown = this.show(unit, 0, text, this.lineStarts, null, fresh);
      this.units.push(shown);
      if (!chunk || chunk.childNodes.length >= chunkNodes) chunk = fragment.appendChild(this.newChunk());
      chunk.append(...shown.nodes);
    }
    this.container.appendChild(fragment);
    return fresh;
  }

  // Replaces the UTF-16 range [start, end) of the text with `insert`; returns
  // the newly rendered nodes.
  splice(start, end, insert) {
    const oldStarts = this.lineStarts;
    const text = this.text.slice(0, start) + insert + this.text.slice(end);
    const oldFirst = lastAtOrBelow(oldStarts, start);
    const oldLast = lastAtOrBelow(oldStarts, end);
    const starts = splicedLineStarts(oldStarts, oldFirst, oldLast, start, end, insert);
    const newLast = lastAtOrBelow(starts, start + insert.length);
    const shift = newLast - oldLast;

    const edited = lastAtOrBelow(this.units, oldFirst, (u) => u.line);
    if (edited < 0) return this.replaceAll(text);
    // An edit that makes, moves or touches the front matter changes how the top parses.
    const oldFrontMatter = frontMatterEnd(this.text);
    const atTop = oldFirst <= oldFrontMatter || frontMatterEnd(text) !== oldFrontMatter;
    const from = atTop ? 0 : Math.max(0, edited - 1);
    const firstLine = this.units[from].line;

    // Parse a growing window until a unit past the edit starts where an old one did.
    let parsed;
    let to = this.units.length;
    let sliceEnd;
    for (let extra = firstWindow; ; extra *= 4) {
      sliceEnd = Math.min(starts.length, newLast + 1 + extra);
      const src = linesOf(text, starts, firstLine, sliceEnd);
      parsed = parseUnits(src, this.references, firstLine === 0);
      const aligned = parsed.units.findIndex((u) => {
        const line = firstLine + u.line;
        if (line <= newLast || line >= sliceEnd) return false;
        const old = lastAtOrBelow(this.units, line - shift, (o) => o.line);
        if (old >= 0 && this.units[old].line === line - shift) {
          to = old;
          return true;
        }
        return false;
      });
      if (aligned >= 0) {
        parsed.units.length = aligned;
        break;
      }
      if (sliceEnd === starts.length) {
        to = this.units.length;
        break;
      }
    }
    const replaced = this.units.slice(from, to);
    // A changed link definition can change any unit.
    if (parsed.defines || replaced.some((u) => u.defines)) return this.replaceAll(text);

    const reusable = new Map(replaced.map((u) => [linesOf(this.text, oldStarts, u.line, u.line + u.lines), u]));
    this.text = text;
    this.lineStarts = starts;
    const fresh = [];
    const units = parsed.units.map((unit) => this.show(unit, firstLine, text, starts, reusable, fresh));
    this.place(units, from, to, replaced);
    for (let i = to; i < this.units.length; ++i) this.units[i].line += shift;
    this.units.splice(from, to - from, ...units);
    return fresh;
  }

  // Puts the nodes of `units` where those of units [from, to) were.
  place(units, from, to, replaced) {
    for (const unit of replaced) this.unparkUnit(unit);
    const emptied = new Set();
    for (const unit of replaced) {
      for (const node of unit.nodes) {
        if (node.parentNode) emptied.add(node.parentNode);
        node.remove();
      }
    }
    const fragment = document.createDocumentFragment();
    for (const unit of units) fragment.append(...unit.nodes);
    let before = null;
    for (let i = from - 1; i >= 0 && !before; --i) before = this.units[i].nodes.at(-1);
    let after = null;
    for (let i = to; i < this.units.length && !after && !before; ++i) after = this.units[i].nodes[0];
    // Edited where they are on the page.
    if (before) unpark(chunkOf(before));
    if (after) unpark(chunkOf(after));
    let chunk;
    if (before) {
      chunk = before.parentNode;
      before.after(fragment);
    } else if (after) {
      chunk = after.parentNode;
      after.before(fragment);
    } else {
      chunk = this.container.appendChild(this.newChunk());
      chunk.append(fragment);
    }
    for (const old of emptied) {
      if (old.firstChild || !old.parentNode) continue;
      this.nearView.unobserve(old);
      old.remove();
    }
    this.splitChunk(chunk);
  }

  // The unit as shown: an old unit with the same source when there is one, else newly rendered.
  // Units keep no source text: a slice would keep the whole text of its day alive.
  show(unit, firstLine, text, starts, reusable, fresh) {
    const line = firstLine + unit.line;
    const lines = unit.end - unit.line;
    const source = reusable && linesOf(text, starts, line, line + lines);
    const old = reusable && reusable.get(source);
    if (old) {
      reusable.delete(source);
      old.line = line;
      return old;
    }
    const fragment = renderUnit(unit);
    this.decorate(fragment);
    const shown = { line, lines, defines: unit.defines, nodes: [...fragment.childNodes] };
    for (const node of shown.nodes) {
      node.renderedUnit = shown;
      fresh.push(node);
    }
    return shown;
  }

  // The source line of every element that has one, in document order.
  sourceLines() {
    return this.units.flatMap((unit) => RenderedDocument.lineElements(unit).map((e) => unit.line + Number(e.dataset.line)));
  }

  // The source line of an element inside the container, or null.
  lineOf(element) {
    let top = element;
    while (top && !top.renderedUnit) top = top.parentNode;
    if (!top || !element.dataset) return null;
    const relative = element.dataset.line ?? element.dataset.taskLine;
    return relative === undefined ? null : top.renderedUnit.line + Number(relative);
  }

  // Elements with a source line in the unit, in document order.
  static lineElements(unit) {
    const found = [];
    for (const node of unit.nodes) {
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      if (node.dataset.line !== undefined) found.push(node);
      found.push(...node.querySelectorAll('[data-line]'));
    }
    return found;
  }

  // The element showing `line` (the last one starting at or before it), or null.
  elementAt(line) {
    for (let i = lastAtOrBelow(this.units, line, (u) => u.line); i >= 0; --i) {
      const unit = this.units[i];
      const elements = RenderedDocument.lineElements(unit);
      const at = lastAtOrBelow(elements, line - unit.line, (e) => Number(e.dataset.line));
      if (at >= 0) {
        this.unparkUnit(unit);
        return elements[at];
      }
    }
    return null;
  }

  // The source line of the first element whose bottom is below `y` (viewport coordinates).
  lineBelow(y) {
    const bottom = (unit) => {
      // A parked unit is somewhere in its chunk's box.
      const chunk = unit.nodes.length ? chunkOf(unit.nodes[0]) : null;
      if (chunk && chunk.parked) return chunk.getBoundingClientRect().bottom;
      const elements = unit.nodes.filter((n) => n.nodeType === Node.ELEMENT_NODE);
      return elements.length ? elements[elements.length - 1].getBoundingClientRect().bottom : null;
    };
    // Units are laid out in order: find the first whose bottom is below y.
    let low = 0;
    let high = this.units.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      let probe = mid;
      let b = null;
      while (probe < high && (b = bottom(this.units[probe])) === null) ++probe;
      if (b === null) high = mid;
      else if (b <= y) low = probe + 1;
      else high = mid;
    }
    for (let i = low; i < this.units.length; ++i) {
      const unit = this.units[i];
      this.unparkUnit(unit);
      for (const element of RenderedDocument.lineElements(unit)) {
        if (element.getBoundingClientRect().bottom > y) return unit.line + Number(element.dataset.line);
      }
    }
    return 0;
  }
}
