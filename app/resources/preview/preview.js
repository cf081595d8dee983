// The preview page: renders the app's payload and reports back through `post`.
import { installMessageApi, post } from './channel_shim.js';
import { renderHtml } from './render.js';
import { rewriteImages } from './images.js';
import mermaid from 'mermaid';
import 'katex/dist/katex.min.css';
import 'highlight.js/styles/github.css';
import './page.css';

installMessageApi();
mermaid.initialize({ startOnLoad: false, securityLevel: 'strict' });

const content = document.getElementById('content');
let generation = 0;

function lineElements() {
  return content.querySelectorAll('[data-line]');
}

function topLine() {
  for (const el of lineElements()) {
    if (el.getBoundingClientRect().bottom > 0) return Number(el.dataset.line);
  }
  return 0;
}

function scrollToLine(line) {
  let target = null;
  for (const el of lineElements()) {
    if (Number(el.dataset.line) <= line) target = el; else break;
  }
  if (target) target.scrollIntoView({ block: 'start' }); else window.scrollTo(0, 0);
}

function scrollToAnchor(anchor) {
  const id = anchor.replace(/^#/, '');
  const el = document.getElementById(id) || document.getElementsByName(id)[0];
  if (el) el.scrollIntoView({ block: 'start' });
}

async function renderAsync(payload) {
  const mine = ++generation;
  document.documentElement.dataset.theme = payload.theme === 'dark' ? 'dark' : 'light';
  document.getElementById('custom-css').textContent = payload.customCSS || '';
  content.innerHTML = renderHtml(payload.text || '');
  rewriteImages(content, payload);
  const diagrams = content.querySelectorAll('pre.mermaid');
  if (diagrams.length) {
    mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: payload.theme === 'dark' ? 'dark' : 'default' });
    await mermaid.run({ nodes: diagrams, suppressErrors: true });
  }
  if (mine !== generation) return;
  if (Number.isInteger(payload.scrollLine)) scrollToLine(payload.scrollLine);
  post({ type: 'rendered' });
}

window.MD = {
  render(payload) { renderAsync(payload).catch((e) => post({ type: 'jserror', message: String(e) })); },
  renderAsync,
  scrollToLine,
  scrollToAnchor,
  topLine,
};

let scrollPending = false;
window.addEventListener('scroll', () => {
  if (scrollPending) return;
  scrollPending = true;
  requestAnimationFrame(() => { scrollPending = false; post({ type: 'scroll', line: topLine() }); });
});

document.addEventListener('click', (e) => {
  const box = e.target.closest('input.task');
  if (box) {
    e.preventDefault();
    post({ type: 'task', line: Number(box.dataset.taskLine) });
    return;
  }
  const link = e.target.closest('a[href]');
  if (link) {
    e.preventDefault();
    post({ type: 'link', href: link.getAttribute('href') });
    return;
  }
  const img = e.target.closest('img[src]');
  if (img) post({ type: 'image', src: img.getAttribute('src') });
});

document.addEventListener('contextmenu', (e) => {
  const img = e.target.closest('img[src]');
  if (img && e.altKey) {
    e.preventDefault();
    post({ type: 'copyImage', href: img.getAttribute('src') });
  }
});

post({ type: 'ready' });
