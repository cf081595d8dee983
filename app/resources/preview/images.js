// Image sources as the app serves them: repo files through nibbet-asset, web
// images through nibbet-remote when allowed; anything else is dropped.
function joinPath(folder, path) {
  const parts = [];
  for (const part of (folder ? folder + '/' + path : path).split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') { if (!parts.length) return null; parts.pop(); } else parts.push(part);
  }
  return parts.length ? parts.join('/') : null;
}

export function imageUrl(src, payload) {
  if (/^nibbet-(asset|remote):/i.test(src)) return src;
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(src);
  if (scheme) {
    const name = scheme[1].toLowerCase();
    if ((name === 'http' || name === 'https') && payload.remoteImages) {
      return 'nibbet-remote://fetch/' + encodeURIComponent(src);
    }
    return null;
  }
  if (src.startsWith('/') || /[?#]/.test(src)) return null;
  let decoded;
  try { decoded = decodeURIComponent(src); } catch (_) { return null; }
  const path = joinPath(payload.noteFolder || '', decoded);
  if (!path) return null;
  return 'nibbet-asset://local/' + path.split('/').map(encodeURIComponent).join('/');
}

export function rewriteImages(root, payload) {
  for (const img of root.querySelectorAll('img')) {
    const url = imageUrl(img.getAttribute('src') || '', payload);
    if (url) img.setAttribute('src', url); else img.removeAttribute('src');
  }
}
