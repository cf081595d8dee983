// Wiki links, '[[Page]]', '[[Page#Heading]]' or '[[Page#Heading|shown text]]',
// rendered as links to the Markdown file of that name beside the document:
// the app follows them like any relative link.
import { slug } from './heading_anchors.js';

const wikiLink = /\[\[([^[\]\n|#]*)(?:#([^[\]\n|]*))?(?:\|([^[\]\n]*))?\]\]/y;

function wikiHref(page, heading) {
  const file = /\.(?:md|markdown)$/i.test(page) ? page : page + '.md';
  const path = file.split('/').map(encodeURIComponent).join('/');
  return heading ? path + '#' + encodeURIComponent(slug(heading)) : path;
}

export function wikiLinkPlugin(md) {
  md.inline.ruler.before('link', 'wiki_link', (state, silent) => {
    if (state.src.charCodeAt(state.pos) !== 0x5b || state.src.charCodeAt(state.pos + 1) !== 0x5b) return false;
    if (state.linkLevel > 0) return false;
    wikiLink.lastIndex = state.pos;
    const match = wikiLink.exec(state.src);
    const page = match && match[1].trim();
    if (!page) return false;
    if (!silent) {
      const heading = match[2]?.trim() || '';
      const alias = match[3]?.trim() || '';
      const open = state.push('link_open', 'a', 1);
      open.attrs = [['href', wikiHref(page, heading)], ['class', 'wiki']];
      state.push('text', '', 0).content = alias || (heading ? page + '#' + heading : page);
      state.push('link_close', 'a', -1);
    }
    state.pos += match[0].length;
    return true;
  });
}
