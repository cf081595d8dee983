// Markdown to safe HTML: markdown-it with source lines on every block, task
// boxes, math and highlighted code, then DOMPurify.
import MarkdownIt from 'markdown-it';
import texmath from 'markdown-it-texmath';
import katex from 'katex';
import hljs from 'highlight.js';
import DOMPurify from 'dompurify';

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

const fence = md.renderer.rules.fence;
md.renderer.rules.fence = (tokens, i, options, env, self) => {
  const token = tokens[i];
  if (token.info.trim() === 'mermaid') {
    const line = token.map ? ` data-line="${token.map[0]}"` : '';
    return `<pre class="mermaid"${line}>${md.utils.escapeHtml(token.content)}</pre>\n`;
  }
  return fence(tokens, i, options, env, self);
};

// Source lines let the app scroll the page and the page report its position.
md.core.ruler.push('source_lines', (state) => {
  for (const token of state.tokens) {
    if (token.map && token.nesting === 1) token.attrSet('data-line', String(token.map[0]));
  }
});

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
    const box = new state.Token('html_inline', '', 0);
    const checked = match[1] !== ' ' ? ' checked' : '';
    box.content = `<input type="checkbox" class="task" data-task-line="${tokens[i - 2].map[0]}"${checked}> `;
    inline.children.unshift(box);
    tokens[i - 2].attrJoin('class', 'task-item');
  }
});

const allowedUris = /^(?:(?:https?|mailto|ftp|nibbet-asset|nibbet-remote|nibbet-image):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i;

export function renderHtml(text) {
  return DOMPurify.sanitize(md.render(text), {
    ALLOWED_URI_REGEXP: allowedUris,
    FORBID_TAGS: ['style', 'form', 'iframe', 'object', 'embed', 'base', 'meta', 'link'],
    ADD_ATTR: ['data-line', 'data-task-line'],
  });
}
