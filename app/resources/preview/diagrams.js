// The diagram renderer, bundled apart: most of the page's script, loaded only
// by a document that shows a diagram.
import mermaid from 'mermaid';

window.pageDiagrams = mermaid;
