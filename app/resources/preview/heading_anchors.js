// Heading anchors by the toolkit's one rule: the editor's table of contents
// links to them, wiki links name them, and the page gives its headings these ids.

const graphemes = new Intl.Segmenter();
const letterOrNumber = /^[\p{Alphabetic}\p{N}]/u;
const edgeWhiteSpace = /^\p{White_Space}+|\p{White_Space}+$/gu;
const lineBreaks = /^[\n\v\f\r\u0085\u2028\u2029]+|[\n\v\f\r\u0085\u2028\u2029]+$/g;

// The anchor name of a heading: lower case; letters, numbers, "_" and "-"
// kept, each space made "-", anything else dropped, a grapheme at a time.
export function slug(text) {
  let out = '';
  for (const { segment } of graphemes.segment(text.toLowerCase())) {
    if (segment === ' ') out += '-';
    else if (segment === '_' || segment === '-' || letterOrNumber.test(segment)) out += segment;
  }
  return out;
}

// The heading text without "*", "_", "`" and "~", and with "[label](target)"
// links reduced to their labels.
export function plainHeading(text) {
  return text.replace(/[*_`~]/g, '').replace(/\[([^\]]*)\]\([^)]*\)/g, '$1');
}

// The title of a source line as the table of contents reads it, or null when
// it lists no heading there: "#" to "######" in the first column, then a space
// that no mark joins (or the line's end), the rest trimmed and stripped of closing "#"s.
export function listedTitle(line) {
  const raw = line.replace(lineBreaks, '');
  const hashes = /^#*/.exec(raw)[0].length;
  if (hashes === 0 || hashes > 6) return null;
  if (raw.length > hashes && graphemes.segment(raw.slice(hashes)).containing(0).segment !== ' ') return null;
  const trim = (s) => s.replace(edgeWhiteSpace, '');
  let title = trim(raw.slice(hashes));
  while (title.endsWith('#')) title = trim(title.slice(0, -1));
  return title || null;
}

// Most units have no heading: one empty list serves them all.
const noHeadings = Object.freeze([]);

// The headings among markdown-it `tokens` of a unit that starts at line
// `unitLine` (as the tokens count lines): each { line } relative to the unit,
// its slug, and whether the table of contents lists it; `sourceLine(line)` is
// the text of a line as the tokens count them.
export function unitHeadings(tokens, unitLine, sourceLine) {
  const found = [];
  for (let i = 0; i < tokens.length; ++i) {
    const open = tokens[i];
    if (open.type !== 'heading_open' || !open.map) continue;
    const title = open.level === 0 && open.markup[0] === '#' ? listedTitle(sourceLine(open.map[0])) : null;
    const text = title ?? tokens[i + 1].content;
    found.push({ line: open.map[0] - unitLine, slug: slug(plainHeading(text)), listed: title !== null, anchor: null });
  }
  return found.length ? found : noHeadings;
}

// Names every heading `each()` yields, in document order: those the table of
// contents lists exactly as it names them (a repeated name gets "-1", "-2", ...),
// then the others by their own name, numbered on past the names already taken.
// A heading of no name has no anchor.
export function nameAnchors(each) {
  const uses = new Map();
  const taken = new Set();
  for (const heading of each()) {
    if (!heading.listed) continue;
    const seen = uses.get(heading.slug);
    uses.set(heading.slug, seen === undefined ? 0 : seen + 1);
    heading.anchor = seen === undefined ? heading.slug : heading.slug + '-' + (seen + 1);
    taken.add(heading.anchor);
  }
  for (const heading of each()) {
    if (heading.listed) continue;
    let anchor = heading.slug || null;
    for (let n = 1; anchor && taken.has(anchor); ++n) anchor = heading.slug + '-' + n;
    heading.anchor = anchor;
    if (anchor) taken.add(anchor);
  }
}

const headingTags = ':is(h1, h2, h3, h4, h5, h6)';

// The element among `nodes` (or inside them) of the heading at the relative source `line`.
export function headingElement(nodes, line) {
  const selector = `${headingTags}[data-line="${line}"]`;
  for (const node of nodes) {
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    if (node.matches(selector)) return node;
    const inside = node.querySelector(selector);
    if (inside) return inside;
  }
  return null;
}

// Gives the heading elements among `nodes` the anchors of `headings` as ids;
// each heading keeps the anchor its element now has as `shownAnchor`.
export function applyAnchors(nodes, headings) {
  for (const heading of headings) {
    heading.shownAnchor = heading.anchor;
    const element = headingElement(nodes, heading.line);
    if (!element) continue;
    if (heading.anchor) element.id = heading.anchor; else element.removeAttribute('id');
  }
}
