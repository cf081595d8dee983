// The page that draws an export's diagrams: the diagram renderer and little
// else, without the preview's renderer of Markdown. The page's own style
// sheet lays the diagrams out as the preview does; without the math and code
// styles, the many style passes of a drawing make it about a third faster.
import { installMessageApi, post } from './channel_shim.js';
import './page.css';

installMessageApi();

const content = document.getElementById('content');

// Printed, a drop shadow turns each shape of a diagram into a picture of
// itself: ten times the printing time and the file's size, and blurred shapes.
const printedTheme = '* { filter: none !important; }';

// A drawn diagram as the { src, alt, width } of an image of itself. Printed
// inline, each diagram's style sheet would apply to the whole page, and make
// printing it slower by a fifth; an image keeps its vectors and its text.
function diagramPicture(svg) {
  const box = svg.viewBox.baseVal;
  return {
    src: 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(new XMLSerializer().serializeToString(svg)),
    alt: svg.getAttribute('aria-roledescription') || 'diagram',
    width: box && box.width ? box.width : 0,
  };
}

// Each batch of sources is drawn after the one before it ends.
let drawn = Promise.resolve();

async function draw(dark, sources) {
  const mermaid = window.pageDiagrams;
  mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: dark ? 'dark' : 'default', themeCSS: printedTheme });
  for (const source of sources) {
    const pre = document.createElement('pre');
    pre.className = 'mermaid';
    pre.textContent = source;
    content.replaceChildren(pre);
    await mermaid.run({ nodes: [pre], suppressErrors: true });
    const svg = pre.querySelector(':scope > svg');
    post({ type: 'diagramDrawn', source, picture: svg ? diagramPicture(svg) : null });
  }
  content.replaceChildren();
}

window.MD = {
  // Draws `sources` one after another, in the dark theme when `dark`, and
  // posts each as { type: 'diagramDrawn', source, picture }, the picture null
  // when the source draws nothing. One at a time on the page, also when
  // called again before the last call ends: drawing measures text many
  // times, and each measure lays out all that is there.
  drawEach(dark, sources) {
    const batch = drawn.then(() => draw(dark, sources));
    drawn = batch.catch(() => null);
    return batch;
  },
};
