// Links as the reader and a printed page see them: a target written relative
// to the document points into the document's folder (`docDir`), not into the
// page's own. The target as written stays in data-href: that is what a click
// sends to the app, which opens only files inside the repo.

function isRelative(href) {
  return href !== '' && !/^(?:[a-z][a-z0-9+.-]*:|[#/\\?])/i.test(href);
}

export function resolveLinks(root, docDir) {
  if (!docDir) return;
  // It names a folder: its last part is not a file name to replace.
  const base = docDir.endsWith('/') ? docDir : docDir + '/';
  for (const link of root.querySelectorAll('a[href]')) {
    const href = link.getAttribute('href');
    if (!isRelative(href)) continue;
    let resolved;
    try { resolved = new URL(href, base).href; } catch (_) { continue; }
    link.dataset.href = href;
    link.setAttribute('href', resolved);
  }
}

// The target of a clicked link as the document wrote it.
export function writtenHref(link) {
  return link.dataset.href ?? link.getAttribute('href');
}
