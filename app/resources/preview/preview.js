// The preview page: renders the app's payload and reports back through `post`.
import { installMessageApi, post } from './channel_shim.js';
import { RenderedDocument, printPlan } from './rendered_document.js';
import { parseUnits, renderUnit } from './render.js';
import { rewriteImages } from './images.js';
import { applyFrontMatter } from './front_matter.js';
import { addCopyButtons, copyClicked } from './code_copy.js';
import { resolveLinks, writtenHref } from './links.js';
import 'katex/dist/katex.min.css';
import './code_colors.css';
import './page.css';

installMessageApi();

const content = document.getElementById('content');
let settings = {};
const rendered = new RenderedDocument(content, (fragment) => {
  rewriteImages(fragment, settings);
  applyFrontMatter(fragment, settings);
  resolveLinks(fragment, settings.docDir);
  if (settings.copyButtons) addCopyButtons(fragment);
}, (revived) => drawDiagrams(revived).catch(reportFailure));
// The revision of the text shown; an edit applies only to the revision it was made on.
let revision = null;
let generation = 0;

let held = 0;
function scrollToLine(line) {
  // The first line is the page's top, above the first block's margin.
  const target = line > 0 ? rendered.elementAt(line) : null;
  const mine = ++held;
  if (!target) {
    window.scrollTo(0, 0);
    return;
  }
  target.scrollIntoView({ block: 'start' });
  // Blocks above it that come onto the page, or a new width, take their real height a few
  // frames later and would carry the line away: it is held at the top until they have,
  // unless the reader scrolls meanwhile.
  let frames = 0;
  let left = window.scrollY;
  const hold = () => {
    if (mine !== held || !target.isConnected || ++frames > 12 || window.scrollY !== left) return;
    if (Math.abs(target.getBoundingClientRect().top) > 1) {
      target.scrollIntoView({ block: 'start' });
      left = window.scrollY;
    }
    requestAnimationFrame(hold);
  };
  requestAnimationFrame(hold);
}

// A heading's anchor, or any element's id or name. A link's anchor arrives
// percent-encoded as the page wrote its href ("#%C3%BCber" for "#über").
function scrollToAnchor(anchor) {
  const written = anchor.replace(/^#/, '');
  let decoded = written;
  try { decoded = decodeURIComponent(written); } catch (_) { }
  for (const id of new Set([written, decoded])) {
    const el = rendered.elementNamed(id) || document.getElementById(id) || document.getElementsByName(id)[0];
    if (el) {
      el.scrollIntoView({ block: 'start' });
      return;
    }
  }
}

function topLine() {
  return rendered.lineBelow(0);
}

let diagramRenderer = null;
// The diagram renderer is most of the page's script: it loads with the first diagram shown.
function loadDiagramRenderer() {
  diagramRenderer ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'diagrams.js';
    script.onload = () => resolve(window.pageDiagrams);
    script.onerror = () => {
      diagramRenderer = null;
      reject(new Error('the diagram renderer did not load'));
    };
    document.head.append(script);
  });
  return diagramRenderer;
}

// Draws the diagrams among `nodes` not drawn yet.
async function drawDiagrams(nodes) {
  const diagrams = [];
  for (const node of nodes) {
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    if (node.matches('pre.mermaid')) diagrams.push(node);
    diagrams.push(...node.querySelectorAll('pre.mermaid'));
  }
  const undrawn = diagrams.filter((d) => !d.hasAttribute('data-processed'));
  if (!undrawn.length) return;
  const mermaid = await loadDiagramRenderer();
  mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: settings.theme === 'dark' ? 'dark' : 'default' });
  await mermaid.run({ nodes: undrawn, suppressErrors: true });
}

async function finish(fresh, scrollLine) {
  const mine = ++generation;
  await drawDiagrams(fresh);
  if (mine !== generation) return;
  if (Number.isInteger(scrollLine)) scrollToLine(scrollLine);
  post({ type: 'rendered' });
}

// The settings of a payload, without its text, which the shown document holds as long as it is current.
function applySettings(payload) {
  const { text, ...rest } = payload;
  settings = rest;
  revision = payload.revision ?? null;
  const dark = payload.theme === 'dark';
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  document.getElementById('custom-css').textContent = payload.customCSS || '';
}

// The whole payload: the text and the settings it is shown with.
async function renderAsync(payload) {
  applySettings(payload);
  await finish(rendered.replaceAll(payload.text || '', payload.scrollLine ?? 0), payload.scrollLine);
}

// An edit of the text last shown, with the same settings: { base, revision,
// start, end, insert, scrollLine }. Asks for the whole payload when its base is not what is shown.
async function updateAsync(edit) {
  if (revision === null || edit.base !== revision) {
    post({ type: 'resync' });
    return;
  }
  let fresh;
  try {
    fresh = rendered.splice(edit.start, edit.end, edit.insert);
  } catch (e) {
    // What is shown no longer matches any revision: start again from the whole text.
    revision = null;
    reportFailure(e);
    post({ type: 'resync' });
    return;
  }
  revision = edit.revision;
  await finish(fresh, edit.scrollLine);
}

function reportFailure(e) {
  post({ type: 'jserror', message: String(e) });
}

window.MD = {
  render(payload) { renderAsync(payload).catch(reportFailure); },
  update(edit) { updateAsync(edit).catch(reportFailure); },
  renderAsync,
  scrollToLine,
  scrollToAnchor,
  topLine,
  // How the payload's document prints in `parts` parts (see `printPlan`).
  exportPlan: (payload, parts, drawerWarm, startedAt) => printPlan(payload.text || '', parts, drawerWarm, startedAt),
  // Part `part` of `plan` (see `exportPlan`) alone on the page, its diagrams
  // undrawn, shown in print only; false when the part holds nothing.
  async showPart(payload, plan, part) {
    applySettings(payload);
    const nodes = rendered.partNodes(payload.text || '', plan.ranges[part], plan.references);
    const fragment = document.createDocumentFragment();
    for (const node of nodes) fragment.appendChild(node);
    // Printing lays the part out at the paper's width; laid out at the
    // screen's too, it would cost as much again.
    content.classList.add('print-only');
    content.replaceChildren(fragment);
    // Unlaid, it asks for no web font: the math fonts load now.
    if (content.querySelector('.katex')) await Promise.all([...document.fonts].map((font) => font.load().catch(() => null)));
    return nodes.length > 0;
  },
  // Puts the pictures of `drawn` ([source, { src, alt, width }] pairs, see
  // drawing.js) in place of the shown diagrams of their source, then waits
  // for every image to load or fail and for the fonts.
  async placeDiagrams(drawn) {
    const pictures = new Map(drawn);
    for (const pre of content.querySelectorAll('pre.mermaid')) {
      const picture = pictures.get(pre.textContent);
      if (!picture) continue;
      const image = document.createElement('img');
      image.src = picture.src;
      image.alt = picture.alt;
      if (picture.width) image.style.width = picture.width + 'px';
      pre.replaceChildren(image);
      pre.setAttribute('data-processed', 'true');
    }
    await Promise.all([...document.images].map((img) => img.complete ? null
      : new Promise((done) => { img.addEventListener('load', done); img.addEventListener('error', done); })));
    await document.fonts.ready;
  },
  // Drops the part shown, and the text it was cut from.
  clearPart: () => rendered.clear(''),
  // The source line of every element that has one, in document order.
  sourceLines: () => rendered.sourceLines(),
};

let scrollPending = false;
window.addEventListener('scroll', () => {
  if (scrollPending) return;
  scrollPending = true;
  requestAnimationFrame(() => { scrollPending = false; post({ type: 'scroll', line: topLine() }); });
});

document.addEventListener('click', (e) => {
  if (copyClicked(e.target)) return;
  const box = e.target.closest('input.task');
  if (box) {
    e.preventDefault();
    const line = rendered.lineOf(box);
    if (line !== null) post({ type: 'task', line });
    return;
  }
  const link = e.target.closest('a[href]');
  if (link) {
    e.preventDefault();
    post({ type: 'link', href: writtenHref(link) });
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

// A first render pays for compiling the renderer's code; done on a sample
// while the page waits for its first text, that is not the first switch's.
// A timer, not an idle callback: a page not shown yet gets no idle time.
const sample = '# Title\n\nText with *marks*, `code` and a [link](a.md).\n\n- [ ] task\n- item\n\n'
  + '| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nlet a = 1;\n```\n\n> quote\n';
setTimeout(() => {
  for (const unit of parseUnits(sample, Object.create(null), true).units) renderUnit(unit);
});
