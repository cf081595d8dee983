// Markdown to safe HTML in units: markdown-it with task boxes, math and
// highlighted code, then DOMPurify. A unit is a run of top-level blocks that
// renders on its own (raw HTML that opens a tag keeps the blocks up to its
// close together). Lines inside a unit's HTML count from the unit's first line,
// so a unit's output stays valid when text above it gains or loses lines.
import MarkdownIt from 'markdown-it';
import texmath from 'markdown-it-texmath';
import katex from 'katex';
// The common languages: all of them made most of the page's script, and its load slow.
import hljs from 'highlight.js/lib/common';
import DOMPurify from 'dompurify';
import { frontMatterPlugin } from './front_matter.js';
import { wikiLinkPlugin } from './wiki_links.js';

const md = new MarkdownIt({
  html: true,
  linkify: true,
  highlight(code, lang) {
    if (lang && hljs.getLanguage(lang)) {
      try { return hljs.highlight(code, { language: lang, ignoreIllegals: true }).value; } catch (_) { }
    }
    return '';
  },
});
md.use(texmath, { engine: katex, delimiters: 'dollars', katexOptions: { throwOnError: false } });
md.use(frontMatterPlugin);
md.use(wikiLinkPlugin);
// Definitions stay in the stream (hidden) so a unit knows it defines a link target.
md.core.ruler.disable('strip_references');

const fence = md.renderer.rules.fence;
md.renderer.rules.fence = (tokens, i, options, env, self) => {
  const token = tokens[i];
  if (token.info.trim() === 'mermaid') {
    const line = token.map ? ` data-line="${token.map[0] - env.firstLine}"` : '';
    return `<pre class="mermaid"${line}>${md.utils.escapeHtml(token.content)}</pre>\n`;
  }
  return fence(tokens, i, options, env, self);
};

md.renderer.rules.task_box = (tokens, i, options, env) => {
  const { line, checked } = tokens[i].meta;
  return `<input type="checkbox" class="task" data-task-line="${line - env.firstLine}"${checked ? ' checked' : ''}> `;
};

const taskPattern = /^\[([ xX])\][ \t]/;
md.core.ruler.push('task_boxes', (state) => {
  const tokens = state.tokens;
  for (let i = 2; i < tokens.length; i++) {
    const inline = tokens[i];
    if (inline.type !== 'inline' || tokens[i - 1].type !== 'paragraph_open' || tokens[i - 2].type !== 'list_item_open') continue;
    const first = inline.children[0];
    const match = first && first.type === 'text' && taskPattern.exec(first.content);
    if (!match) continue;
    first.content = first.content.slice(match[0].length);
    const box = new state.Token('task_box', '', 0);
    box.meta = { line: tokens[i - 2].map[0], checked: match[1] !== ' ' };
    inline.children.unshift(box);
    tokens[i - 2].attrJoin('class', 'task-item');
  }
});

const voidTags = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param', 'source', 'track', 'wbr']);
const tagPattern = /<(\/?)([a-zA-Z][a-zA-Z0-9-]*)[^>]*?(\/?)>/g;

// Tags a raw HTML block leaves open (negative: closes more than it opens).
function openTags(html) {
  let open = 0;
  for (const [, closing, name, selfClosing] of html.matchAll(tagPattern)) {
    if (voidTags.has(name.toLowerCase()) || selfClosing) continue;
    open += closing ? -1 : 1;
  }
  return open;
}

// Runs of top-level `tokens` that render on their own: each { line, end }
// (its source lines, [line, end)), its tokens and whether it holds a definition.
function groupUnits(tokens) {
  const units = [];
  let unit = null;
  let depth = 0;
  let open = 0;
  for (const token of tokens) {
    if (!unit) {
      unit = { line: token.map[0], end: token.map[1], tokens: [], defines: false };
      units.push(unit);
    }
    if (depth === 0 && token.map) {
      unit.end = token.map[1];
      if (token.type === 'reference_definition') unit.defines = true;
      if (token.type === 'html_block') open = Math.max(0, open + openTags(token.content));
    }
    unit.tokens.push(token);
    depth += token.nesting;
    if (depth === 0 && open === 0) unit = null;
  }
  return units;
}

// Parses `src` into units. Link targets defined elsewhere come from
// `references`; `defines` is true when `src` itself defines one. Only a
// source that starts at the document's first line can open with front matter.
export function parseUnits(src, references, atDocumentStart) {
  const env = { references: Object.create(references), atDocumentStart };
  const units = groupUnits(md.parse(src, env));
  return { units, defines: units.some((u) => u.defines), references: env.references };
}

// The units of a whole document and its link targets, from the block
// structure alone: where `parseUnits` would cut, at a fraction of its cost.
// Their tokens hold unparsed inline text, so they are not for rendering.
export function blockUnits(src) {
  const env = { references: Object.create(null), atDocumentStart: true };
  const tokens = [];
  md.block.parse(src.replace(/\r\n?/g, '\n').replace(/\0/g, '\uFFFD'), md, env, tokens);
  return { units: groupUnits(tokens), references: env.references };
}

// The sources of the Mermaid diagrams among `units` (see `blockUnits`), in document order.
export function diagramSources(units) {
  return units.flatMap((unit) => unit.tokens)
    .filter((token) => token.type === 'fence' && token.info.trim() === 'mermaid')
    .map((token) => token.content);
}

const allowedUris = /^(?:(?:https?|mailto|ftp|nibbet-asset|nibbet-remote|nibbet-image):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i;

// The unit's sanitised HTML as a fragment of this document.
export function renderUnit(unit) {
  for (const token of unit.tokens) {
    if (token.map && token.nesting === 1) token.attrSet('data-line', String(token.map[0] - unit.line));
  }
  const html = md.renderer.render(unit.tokens, md.options, { firstLine: unit.line });
  return DOMPurify.sanitize(html, {
    ALLOWED_URI_REGEXP: allowedUris,
    FORBID_TAGS: ['style', 'form', 'iframe', 'object', 'embed', 'base', 'meta', 'link'],
    ADD_ATTR: ['data-line', 'data-task-line'],
    RETURN_DOM_FRAGMENT: true,
  });
}
