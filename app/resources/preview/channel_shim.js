// Gives the page window.webkit.messageHandlers.md.postMessage over the Qt web
// channel. Messages posted before the channel connects are queued and sent in order.
let bridge = null;
const queued = [];

function send(body) {
  bridge.post(JSON.stringify(body));
}

export function installMessageApi() {
  window.webkit = { messageHandlers: { md: { postMessage(body) {
    if (bridge) send(body); else queued.push(body);
  } } } };
  window.addEventListener('error', (e) => {
    // The engine's own notice that the sizes its chunks remember (page.css)
    // settled a frame later; no observer of the page's is involved. Handled
    // here, it is not printed as an uncaught error at every start.
    if (String(e.message).startsWith('ResizeObserver loop')) {
      e.preventDefault();
      return;
    }
    try {
      post({ type: 'jserror', message: String(e.message) + ' @' + e.filename + ':' + e.lineno });
    } catch (_) { /* reporting must never throw */ }
  });
  window.addEventListener('unhandledrejection', (e) => {
    try { post({ type: 'jserror', message: 'unhandled: ' + String(e.reason) }); } catch (_) { }
  });
  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    queued.splice(0).forEach(send);
  });
}

export function post(body) {
  window.webkit.messageHandlers.md.postMessage(body);
}
