// A copy button on each code block. The page may not write the clipboard
// itself: the button asks the app to.
import { post } from './channel_shim.js';

const copiedFor = 1500;

export function addCopyButtons(root) {
  for (const pre of root.querySelectorAll('pre')) {
    if (pre.matches('.mermaid, .front-matter pre') || !pre.querySelector(':scope > code')) continue;
    const block = document.createElement('div');
    block.className = 'code-block';
    pre.replaceWith(block);
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'copy-code';
    button.textContent = 'Copy';
    button.setAttribute('aria-label', 'Copy');
    block.append(pre, button);
  }
}

// Handles a click on a copy button; false for any other click.
export function copyClicked(target) {
  const button = target.closest('button.copy-code');
  if (!button) return false;
  const code = button.parentNode.querySelector('pre > code');
  post({ type: 'copy', text: code ? code.textContent.replace(/\n$/, '') : '' });
  button.textContent = 'Copied';
  setTimeout(() => { button.textContent = 'Copy'; }, copiedFor);
  return true;
}
