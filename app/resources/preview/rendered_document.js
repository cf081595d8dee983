// The rendered document inside its container, kept as units (see render.js).
// An edit re-parses only from the unit before it until the units line up
// again with the old ones, and only units whose source changed are rendered
// anew: typing in a 1 MB document costs the edited units, not the document.
import { blockUnits, diagramSources, parseUnits, renderUnit } from './render.js';
import { frontMatterEnd } from './front_matter.js';
import { applyAnchors, headingElement, nameAnchors, unitHeadings } from './heading_anchors.js';

// Lines past the edit parsed at first; the window grows until the units line up.
const firstWindow = 40;
// Units sit in chunks of about this many: an edit then lays out its chunk and
// the chunk list instead of every block (~200 ms for 1 MB), and a chunk that
// comes near the view renders in a fraction of a frame's time.
const chunkUnits = 64;
// A long text shows first only this many units from where the reader is to
// see it: a few screens, rendered in a fraction of a whole chunk's time.
const firstUnits = 24;
// A document of more chunks than this keeps as elements only the chunks near
// the view; a far one keeps its units as HTML text, or, never shown yet, as
// their source lines, with a box of its height in its place. As elements, a
// 1 MB document's blocks cost their DOM, style, layout and accessibility
// objects (about 0.4 GB with a screen reader's tree).
const parkingFrom = 16;
// A text of more lines than `slicedFrom` is parsed up to `firstLines` lines
// past where the reader is to see it, shown, and parsed on after, a slice of
// `laterLines` in each idle time of the page: 1 MB takes markdown-it ~1 s,
// which would hold up the frames that draw the first part.
const slicedFrom = 4000;
const firstLines = 600;
const laterLines = 500;
// How far around the view chunks stay on the page.
const parkingMargin = '200% 0px';
// A chunk never laid out is guessed at a line of this height per this many
// characters or per source line, whichever is more, and a gap per block.
const guessedLineHeight = 24;
const guessedLineLength = 90;
const guessedBlockGap = 16;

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

// The offset where line `line` starts; the text's length past its last line.
function lineStart(text, starts, line) {
  return line < starts.length ? starts[line] : text.length;
}

// The text of lines [line, end).
function linesOf(text, starts, line, end) {
  return text.slice(starts[line], lineStart(text, starts, end));
}

// The nodes HTML text of this page's own making stands for.
function nodesOf(html) {
  const template = document.createElement('template');
  template.innerHTML = html;
  return [...template.content.childNodes];
}

// Elements with a source line among `nodes` and inside them, in document order.
function lineElements(nodes) {
  const found = [];
  for (const node of nodes) {
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    if (node.dataset.line !== undefined) found.push(node);
    found.push(...node.querySelectorAll('[data-line]'));
  }
  return found;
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

const heading = /^ {0,3}#{1,6}(?:[ \t]|$)/;

// What a part of an export costs, measured printing 1 MB with 20 diagrams in
// five parts side by side on 8 busy cores: from the plan on, showing and
// printing a part take about this long per UTF-16 unit, and it prints once
// its last diagram is drawn. The diagrams are drawn one after another in
// document order from the export's start, the first on a page that drew
// before at once, on a new page once it has loaded its renderer.
const showMsPerUnit = 0.005;
const printMsPerUnit = 0.01;
const firstDrawnMs = { cold: 1500, warm: 200 };
const drawnMsEach = 125;

// Where a text of `length` units is cut so that its `parts` parts end about
// together: a part whose diagrams come late holds less. `diagrams` lists each
// diagram by offset as [offset, its place in the drawing order from 1];
// `drawerWarm` when their page drew before; the plan is made `plannedMs`
// after the export started. Returns the parts' bounds, from 0 to `length`;
// parts can be empty.
function partBounds(length, diagrams, parts, drawerWarm, plannedMs) {
  // From the plan on; many are drawn by then.
  const firstMs = (drawerWarm ? firstDrawnMs.warm : firstDrawnMs.cold) - plannedMs;
  const end = (from, to) => {
    let last = 0;
    for (const [offset, drawn] of diagrams) if (offset >= from && offset < to) last = Math.max(last, drawn);
    const ready = last ? firstMs + drawnMsEach * (last - 1) : 0;
    return Math.max(ready, showMsPerUnit * (to - from)) + printMsPerUnit * (to - from);
  };
  // Each part as long as it can be while it ends by `deadline`.
  const cut = (deadline) => {
    const bounds = [0];
    for (let part = 0; part < parts; ++part) {
      let low = bounds[part];
      let high = length;
      while (low < high) {
        const mid = Math.ceil((low + high) / 2);
        if (end(bounds[part], mid) <= deadline) low = mid; else high = mid - 1;
      }
      bounds.push(low);
    }
    return bounds;
  };
  // The earliest deadline by which the parts cover the text.
  let early = 0;
  let late = end(0, length);
  for (let i = 0; i < 40; ++i) {
    const deadline = (early + late) / 2;
    if (cut(deadline)[parts] === length) late = deadline; else early = deadline;
  }
  return cut(late);
}

// The units [from, to) of part `part` of those `bounds` makes (see
// `partBounds`): a part starts at the first unit from its bound on, or at a
// heading among the units before the next bound, so pages break where a
// section starts; a diagram on the way stays in the part it was meant for.
export function partRange(units, text, starts, bounds, part) {
  const parts = bounds.length - 1;
  const unitStart = (unit) => lineStart(text, starts, unit.line);
  const startOf = (i) => {
    if (i <= 0) return 0;
    if (i >= parts) return units.length;
    const at = lastAtOrBelow(units, bounds[i] - 1, unitStart) + 1;
    for (let u = at; u < units.length && unitStart(units[u]) < bounds[i + 1]; ++u) {
      if (heading.test(linesOf(text, starts, units[u].line, units[u].line + 1))) return u;
      if (diagramSources([units[u]]).length) break;
    }
    return at;
  };
  const from = startOf(part);
  return [from, Math.max(from, startOf(part + 1))];
}

// How `text` prints in `parts` parts: the lines [start, end) of each, the
// link targets of the whole text and the sources of each part's diagrams,
// drawn on a page that drew before when `drawerWarm`, for an export that
// started at `startedAt` (as `Date.now()` tells it): a warm planning page
// plans sooner than a new one. Worked out on one page for all: the block
// parse of 1 MB costs each page ~0.5 s.
export function printPlan(text, parts, drawerWarm = false, startedAt = Date.now()) {
  const starts = Int32Array.from(pushLineStarts([0], text, 0));
  const whole = blockUnits(text);
  const lineOf = (u) => (u < whole.units.length ? whole.units[u].line : starts.length);
  // Each source is drawn once, where it first comes.
  const drawingOrder = new Map();
  const diagramAt = [];
  for (const unit of whole.units) {
    for (const source of diagramSources([unit])) {
      if (!drawingOrder.has(source)) drawingOrder.set(source, drawingOrder.size + 1);
      diagramAt.push([lineStart(text, starts, unit.line), drawingOrder.get(source)]);
    }
  }
  const bounds = partBounds(text.length, diagramAt, parts, drawerWarm, Date.now() - startedAt);
  const ranges = [];
  const diagrams = [];
  for (let part = 0; part < parts; ++part) {
    const [from, to] = partRange(whole.units, text, starts, bounds, part);
    ranges.push([lineOf(from), lineOf(to)]);
    diagrams.push([...new Set(diagramSources(whole.units.slice(from, to)))]);
  }
  return { ranges, references: whole.references, diagrams };
}

// A unit as shown: { line, lines, defines, chunk } and, while its chunk is on
// the page, its `nodes`; while parked, its `html`, or neither when it was never shown.
export class RenderedDocument {
  // `decorate(fragment)` adjusts each newly rendered unit before it is shown;
  // `revived(nodes)` gets the nodes of units that came back on the page.
  constructor(container, decorate, revived) {
    this.container = container;
    this.decorate = decorate;
    this.revived = revived;
    this.nearView = new IntersectionObserver((entries) => this.moved(entries), { rootMargin: parkingMargin });
    this.generation = 0;
    this.clear('');
  }

  clear(text) {
    this.text = text;
    this.lineStarts = Int32Array.from(pushLineStarts([0], text, 0));
    this.units = [];
    // Units cover the lines before this one; the rest is still to parse.
    this.parsedTo = 0;
    ++this.generation;
    this.references = Object.create(null);
    this.nearView.disconnect();
    this.container.textContent = '';
  }

  newChunk(units) {
    const chunk = document.createElement('div');
    chunk.className = 'chunk';
    chunk.units = units;
    chunk.parked = false;
    for (const unit of units) unit.chunk = chunk;
    this.nearView.observe(chunk);
    return chunk;
  }

  // Chunks that came near the view or went far from it.
  moved(entries) {
    const parking = this.container.childElementCount > parkingFrom;
    for (const entry of entries) {
      if (entry.isIntersecting || !parking) this.unpark(entry.target);
      else this.park(entry.target, entry.boundingClientRect.height);
    }
  }

  // `height` as the observer measured it: reading it here would lay the page
  // out again for every chunk parked after another.
  park(chunk, height) {
    if (chunk.parked || !chunk.isConnected || !chunk.units.length) return;
    chunk.style.height = height + 'px';
    const holder = document.createElement('div');
    for (const unit of chunk.units) {
      holder.append(...unit.nodes);
      unit.html = holder.innerHTML;
      unit.nodes = null;
      holder.textContent = '';
    }
    chunk.parked = true;
  }

  // Puts a parked chunk's units back on the page as elements.
  unpark(chunk) {
    if (!chunk || !chunk.parked) return;
    chunk.parked = false;
    chunk.style.height = '';
    const revived = [];
    for (const unit of chunk.units) {
      unit.nodes = unit.html === null ? this.renderedNodes(unit) : nodesOf(unit.html);
      unit.html = null;
      applyAnchors(unit.nodes, unit.headings);
      for (const node of unit.nodes) {
        node.renderedUnit = unit;
        revived.push(node);
      }
    }
    chunk.append(...revived);
    // Observed anew, the chunk is parked again if it is far from the view.
    this.nearView.unobserve(chunk);
    this.nearView.observe(chunk);
    this.revived(revived);
  }

  // The nodes of the lines [line, end) of `text`, rendered off the page with
  // the link targets `references`, for printing them apart.
  partNodes(text, [line, end], references) {
    this.clear(text);
    if (line === end) return [];
    const parsed = parseUnits(linesOf(text, this.lineStarts, line, end), Object.assign(Object.create(null), references), line === 0);
    // Rendered and sanitised in one go: unit by unit, the sanitiser's fresh
    // document per call was half the part's rendering (~2 of 4 s of CPU for 1/5 MB).
    const fragment = renderUnit({ line: 0, tokens: parsed.units.flatMap((unit) => unit.tokens) });
    this.decorate(fragment);
    return [...fragment.childNodes];
  }

  // The nodes of a unit never shown, rendered from its source in the text shown.
  renderedNodes(unit) {
    const source = linesOf(this.text, this.lineStarts, unit.line, unit.line + unit.lines);
    const parsed = parseUnits(source, this.references, unit.line === 0);
    const fragment = renderUnit({ line: 0, tokens: parsed.units.flatMap((u) => u.tokens) });
    this.decorate(fragment);
    return [...fragment.childNodes];
  }

  // Keeps `chunk` near its size by moving the units beyond that into new chunks after it.
  splitChunk(chunk) {
    while (chunk.units.length > 2 * chunkUnits) {
      const tail = this.newChunk(chunk.units.splice(-chunkUnits));
      if (chunk.parked) this.parkUnshown(tail); else for (const unit of tail.units) tail.append(...unit.nodes);
      chunk.after(tail);
      if (chunk.parked) this.parkUnshown(chunk);
    }
  }

  // Parks a chunk whose units may never have been laid out, at their guessed height.
  parkUnshown(chunk) {
    chunk.parked = true;
    chunk.style.height = this.guessedHeight(chunk.units) + 'px';
  }

  // Renders `text` from scratch; returns the newly rendered nodes. A long text
  // renders only the chunk around `nearLine` now, the others as they come
  // near the view; a longer one is parsed on after it is shown.
  replaceAll(text, nearLine = 0) {
    this.clear(text);
    const total = this.lineStarts.length;
    // A link definition anywhere can change any unit: such a text is parsed whole.
    const inSlices = total > slicedFrom && !text.includes(']:');
    const slice = this.parseSlice(0, inSlices ? Math.min(total, nearLine + firstLines) : total);
    this.references = slice.references;
    const count = slice.units.length;
    const lazy = inSlices || count > parkingFrom * chunkUnits;
    const near = lazy ? Math.max(0, lastAtOrBelow(slice.units, nearLine, (u) => u.line)) : 0;
    // Chunks of units [start, end): a short one from `near` on, when only that one is shown now.
    const bounds = [];
    const cut = (from, to) => {
      for (let start = from; start < to; start += chunkUnits) bounds.push([start, Math.min(to, start + chunkUnits)]);
    };
    if (lazy) {
      cut(0, near);
      if (near < count) bounds.push([near, Math.min(count, near + firstUnits)]);
      cut(near + firstUnits, count);
    } else {
      cut(0, count);
    }
    const fresh = [];
    const fragment = document.createDocumentFragment();
    for (const [start, end] of bounds) {
      const shown = !lazy || start === near;
      const parts = slice.units.slice(start, end);
      const units = parts.map((unit) => this.show(unit, 0, text, this.lineStarts, null, shown ? fresh : null));
      const chunk = fragment.appendChild(this.newChunk(units));
      if (shown) for (const unit of units) chunk.append(...unit.nodes); else this.parkUnshown(chunk);
      this.units.push(...units);
    }
    this.container.appendChild(fragment);
    this.parsedTo = slice.next;
    if (this.parsedTo < total) this.parseLater();
    this.nameHeadings();
    return fresh;
  }

  // Parses the text from `line` on, at least to `end`: the units that end
  // inside the slice, or all of them at the text's end (their lines count
  // from `line`), and where the next slice starts.
  parseSlice(line, end) {
    const total = this.lineStarts.length;
    for (let size = Math.max(1, end - line); ; size *= 4) {
      const sliceEnd = Math.min(total, line + size);
      const parsed = parseUnits(linesOf(this.text, this.lineStarts, line, sliceEnd), this.references, line === 0);
      if (sliceEnd === total) return { ...parsed, next: total };
      // The last unit may go on past the slice.
      if (parsed.units.length > 1) return { ...parsed, next: line + parsed.units.pop().line };
    }
  }

  // Parses the rest of the text in slices while the page is idle, as long as this text is shown.
  parseLater() {
    const generation = this.generation;
    const next = (idle) => {
      while (generation === this.generation && this.parsedTo < this.lineStarts.length) {
        this.parseMore(laterLines);
        if (idle.timeRemaining() <= 0) {
          requestIdleCallback(next);
          return;
        }
      }
    };
    requestIdleCallback(next);
  }

  // Adds the units of the next `lines` lines (or the rest), parked until they come near the view.
  parseMore(lines) {
    const first = this.parsedTo;
    const slice = this.parseSlice(first, Math.min(this.lineStarts.length, first + lines));
    for (let c = 0; c < slice.units.length; c += chunkUnits) {
      const units = slice.units.slice(c, c + chunkUnits).map((unit) => this.show(unit, first, this.text, this.lineStarts, null, null));
      this.parkUnshown(this.container.appendChild(this.newChunk(units)));
      this.units.push(...units);
    }
    this.parsedTo = slice.next;
    this.nameHeadings();
  }

  // Parses what is still to parse now, for what needs every unit.
  parseRest() {
    if (this.parsedTo < this.lineStarts.length) this.parseMore(this.lineStarts.length - this.parsedTo);
  }

  guessedHeight(units) {
    let height = 0;
    for (const unit of units) {
      const length = lineStart(this.text, this.lineStarts, unit.line + unit.lines) - this.lineStarts[unit.line];
      height += guessedBlockGap + guessedLineHeight * Math.max(unit.lines, Math.ceil(length / guessedLineLength));
    }
    return height;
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
    // An edit in what is not parsed yet, or one that changes how the text
    // parses up to there, has it parsed first.
    const parsedAll = this.parsedTo >= oldStarts.length;
    if (!parsedAll && oldLast + 1 >= this.parsedTo) {
      this.parseRest();
      return this.splice(start, end, insert);
    }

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
      if (!parsedAll && sliceEnd > this.parsedTo + shift) {
        this.parseRest();
        return this.splice(start, end, insert);
      }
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

    // Edited where they are on the page, from the text they were shown with;
    // far from the view, an edit waits unrendered until its chunk comes near.
    const around = [this.units[from - 1], ...replaced, this.units[to]].filter(Boolean);
    const unseen = around.every((u) => u.chunk.parked);
    if (!unseen) for (const unit of around) this.unpark(unit.chunk);
    const reusable = new Map(replaced.map((u) => [linesOf(this.text, oldStarts, u.line, u.line + u.lines), u]));
    this.text = text;
    this.lineStarts = starts;
    this.parsedTo += shift;
    const fresh = [];
    const units = parsed.units.map((unit) => this.show(unit, firstLine, text, starts, reusable, unseen ? null : fresh));
    this.place(units, from, to, replaced);
    for (let i = to; i < this.units.length; ++i) this.units[i].line += shift;
    this.units.splice(from, to - from, ...units);
    this.nameHeadings();
    return fresh;
  }

  // Puts `units` where units [from, to) were, in the chunk of the unit before them (or after).
  place(units, from, to, replaced) {
    const emptied = new Set();
    for (const unit of replaced) {
      if (unit.nodes) for (const node of unit.nodes) node.remove();
      unit.chunk.units.splice(unit.chunk.units.indexOf(unit), 1);
      emptied.add(unit.chunk);
    }
    const before = this.units[from - 1];
    const after = this.units[to];
    let chunk;
    let at = 0;
    if (before) {
      chunk = before.chunk;
      at = chunk.units.indexOf(before) + 1;
    } else if (after) {
      chunk = after.chunk;
      at = chunk.units.indexOf(after);
    } else {
      chunk = this.container.appendChild(this.newChunk([]));
    }
    for (const unit of units) unit.chunk = chunk;
    if (!chunk.parked) {
      const fragment = document.createDocumentFragment();
      for (const unit of units) fragment.append(...unit.nodes);
      const next = chunk.units.slice(at).find((u) => u.nodes.length);
      if (next) next.nodes[0].before(fragment); else chunk.append(fragment);
    }
    chunk.units.splice(at, 0, ...units);
    for (const old of emptied) {
      if (old.units.length || old === chunk) continue;
      this.nearView.unobserve(old);
      old.remove();
    }
    this.splitChunk(chunk);
  }

  // The unit as shown: an old unit with the same source when there is one,
  // else newly rendered, its nodes added to `fresh`; without `fresh`, left to
  // render when its chunk comes near the view. Units keep no source text: a
  // slice would keep the whole text of its day alive.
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
    const headings = unitHeadings(unit.tokens, unit.line, (at) => linesOf(text, starts, firstLine + at, firstLine + at + 1));
    if (!fresh) return { line, lines, defines: unit.defines, headings, nodes: null, html: null, chunk: null };
    const fragment = renderUnit(unit);
    this.decorate(fragment);
    const shown = { line, lines, defines: unit.defines, headings, nodes: [...fragment.childNodes], html: null, chunk: null };
    for (const node of shown.nodes) {
      node.renderedUnit = shown;
      fresh.push(node);
    }
    return shown;
  }

  // Names the headings of every unit parsed and gives those on the page their
  // ids, where these changed: an edit can renumber repeated names far below it.
  nameHeadings() {
    const units = this.units;
    nameAnchors(function* () {
      for (const unit of units) yield* unit.headings;
    });
    for (const unit of units) {
      if (unit.nodes && unit.headings.some((h) => h.anchor !== h.shownAnchor)) applyAnchors(unit.nodes, unit.headings);
    }
  }

  // The heading named `anchor`, put on the page, or null.
  elementNamed(anchor) {
    this.parseRest();
    const unit = this.units.find((u) => u.headings.some((h) => h.anchor === anchor));
    if (!unit) return null;
    this.unpark(unit.chunk);
    return headingElement(unit.nodes, unit.headings.find((h) => h.anchor === anchor).line);
  }

  // The source line of every element that has one, in document order.
  sourceLines() {
    this.parseRest();
    return this.units.flatMap((unit) => {
      const nodes = unit.nodes ?? (unit.html === null ? this.renderedNodes(unit) : nodesOf(unit.html));
      return lineElements(nodes).map((e) => unit.line + Number(e.dataset.line));
    });
  }

  // The source line of an element inside the container, or null.
  lineOf(element) {
    let top = element;
    while (top && !top.renderedUnit) top = top.parentNode;
    if (!top || !element.dataset) return null;
    const relative = element.dataset.line ?? element.dataset.taskLine;
    return relative === undefined ? null : top.renderedUnit.line + Number(relative);
  }

  // The element showing `line` (the last one starting at or before it), or null.
  elementAt(line) {
    if (line >= this.parsedTo) this.parseRest();
    for (let i = lastAtOrBelow(this.units, line, (u) => u.line); i >= 0; --i) {
      const unit = this.units[i];
      this.unpark(unit.chunk);
      const elements = lineElements(unit.nodes);
      const at = lastAtOrBelow(elements, line - unit.line, (e) => Number(e.dataset.line));
      if (at >= 0) return elements[at];
    }
    return null;
  }

  // The source line of the first element whose bottom is below `y` (viewport coordinates).
  lineBelow(y) {
    const bottom = (unit) => {
      // A parked unit is somewhere in its chunk's box.
      if (unit.chunk.parked) return unit.chunk.getBoundingClientRect().bottom;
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
      // Not laid out yet; put on the page, the blocks around would move.
      if (unit.chunk.parked) return unit.line;
      for (const element of lineElements(unit.nodes)) {
        if (element.getBoundingClientRect().bottom > y) return unit.line + Number(element.dataset.line);
      }
    }
    return 0;
  }
}
