// The editor's off-screen renderer. Inline.render(id, kind, src, dark) lays a Mermaid diagram or
// a display formula out and posts it back as a self-contained SVG with its size in CSS pixels:
// { type: 'rendered', id, svg, w, h }, or { type: 'failed', id, message }.
import mermaid from 'mermaid';
import { mathjax } from 'mathjax-full/js/mathjax.js';
import { TeX } from 'mathjax-full/js/input/tex.js';
import { SVG } from 'mathjax-full/js/output/svg.js';
import { browserAdaptor } from 'mathjax-full/js/adaptors/browserAdaptor.js';
import { RegisterHTMLHandler } from 'mathjax-full/js/handlers/html.js';
import { AllPackages } from 'mathjax-full/js/input/tex/AllPackages.js';
import { installMessageApi, post } from './channel_shim.js';

installMessageApi();

const adaptor = browserAdaptor();
RegisterHTMLHandler(adaptor);
// Each picture carries its own glyph definitions, so it stands alone once rasterised.
const mathDocument = mathjax.document(document, {
  InputJax: new TeX({ packages: AllPackages.filter((name) => name !== 'bussproofs') }),
  OutputJax: new SVG({ fontCache: 'local' }),
});

const stage = document.getElementById('stage');
const textColour = (dark) => (dark ? '#e6e6e6' : '#1f1f1f');

// The size the SVG takes on the page, written into it as pixels: the rasteriser knows no ex or %.
function fixSize(svg) {
  const box = svg.getBoundingClientRect();
  const w = Math.ceil(box.width);
  const h = Math.ceil(box.height);
  svg.setAttribute('width', String(w));
  svg.setAttribute('height', String(h));
  svg.style.removeProperty('max-width');
  return { w, h };
}

async function renderMermaid(id, src, dark, place) {
  mermaid.initialize({
    startOnLoad: false,
    securityLevel: 'strict',
    theme: dark ? 'dark' : 'default',
    // Labels as SVG text: the rasteriser draws no HTML inside foreignObject.
    htmlLabels: false,
    flowchart: { htmlLabels: false },
  });
  const { svg } = await mermaid.render(`inline-diagram-${id}`, src);
  place.innerHTML = svg;
  const element = place.querySelector('svg');
  // Words are tspans of their own, the space leading the next one: the rasteriser drops such a
  // space unless told to keep it.
  element.setAttributeNS('http://www.w3.org/XML/1998/namespace', 'xml:space', 'preserve');
  const viewBox = element.viewBox && element.viewBox.baseVal;
  if (viewBox && viewBox.width > 0 && viewBox.height > 0) {
    element.style.width = `${viewBox.width}px`;
    element.style.height = `${viewBox.height}px`;
  }
  return element;
}

function renderMath(src, dark, place) {
  const container = mathDocument.convert(src, { display: true });
  const element = container.querySelector('svg');
  element.style.color = textColour(dark);
  element.setAttribute('color', textColour(dark));
  place.replaceChildren(element);
  return element;
}

async function render(id, kind, src, dark) {
  // A rendering given up on by the app may still settle later: each has a place of its own.
  const place = document.createElement('div');
  stage.appendChild(place);
  try {
    let element;
    if (kind === 'mermaid') element = await renderMermaid(id, src, dark, place);
    else if (kind === 'math') element = renderMath(src, dark, place);
    else throw new Error(`unknown kind ${kind}`);
    if (!element) throw new Error('nothing rendered');
    const { w, h } = fixSize(element);
    if (!(w > 0 && h > 0)) throw new Error('empty rendering');
    // The rasteriser skips HTML inside foreignObject (the user journey's labels): a picture
    // without its words would mislead, so the block keeps showing its source.
    if (element.querySelector('foreignObject')) throw new Error('labels in foreignObject');
    element.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    post({ type: 'rendered', id, svg: new XMLSerializer().serializeToString(element), w, h });
  } catch (error) {
    post({ type: 'failed', id, message: String(error && error.message ? error.message : error) });
  } finally {
    place.remove();
  }
}

window.Inline = { render };
