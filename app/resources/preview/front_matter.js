// YAML front matter at the top of a document, found as the editor finds it:
// line 0 is "---" (trailing spaces allowed) and the first later line that
// starts with "---" or "..." closes it; one that never closes is no front
// matter. Rendered as a disclosure the page shows, opens or drops per payload.

const opener = /^---[ ]*$/;
const closer = /^(?:---|\.\.\.)/gm;

// The line index of the closing delimiter of the text's front matter, or -1.
export function frontMatterEnd(text) {
  const firstEnd = text.indexOf('\n');
  if (firstEnd < 0 || !opener.test(text.slice(0, firstEnd))) return -1;
  closer.lastIndex = firstEnd + 1;
  const close = closer.exec(text);
  if (!close) return -1;
  let line = 0;
  for (let i = text.indexOf('\n'); i !== -1 && i < close.index; i = text.indexOf('\n', i + 1)) ++line;
  return line;
}

// A markdown-it plugin. The parse env's `atDocumentStart` says whether the
// source begins at the document's first line (a slice of a later part never does).
export function frontMatterPlugin(md) {
  md.block.ruler.before('table', 'front_matter', (state, startLine, endLine, silent) => {
    if (startLine !== 0 || state.parentType !== 'root' || !state.env.atDocumentStart) return false;
    const lineText = (line) => state.src.slice(state.bMarks[line], state.eMarks[line]);
    if (!opener.test(lineText(0))) return false;
    let close = 1;
    while (close < endLine && !/^(?:---|\.\.\.)/.test(lineText(close))) ++close;
    if (close >= endLine) return false;
    if (silent) return true;
    const token = state.push('front_matter', '', 0);
    token.block = true;
    token.map = [0, close + 1];
    token.content = close > 1 ? state.src.slice(state.bMarks[1], state.bMarks[close]) : '';
    state.line = close + 1;
    return true;
  });

  md.renderer.rules.front_matter = (tokens, i, options, env) => {
    const token = tokens[i];
    const code = options.highlight(token.content, 'yaml', '') || md.utils.escapeHtml(token.content);
    return `<details class="front-matter" data-line="${token.map[0] - env.firstLine}">`
      + `<summary>Front Matter</summary><pre><code class="language-yaml">${code}</code></pre></details>\n`;
  };
}

// Drops the rendered front matter when it is not to be shown, else opens it as asked.
export function applyFrontMatter(root, payload) {
  for (const block of root.querySelectorAll('details.front-matter')) {
    if (!payload.showFrontMatter) block.remove();
    else block.open = payload.openFrontMatter === true;
  }
}
