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
    // The engine's own notice that sizes settled a frame later (chunks remember their size): harmless.
    if (String(e.message).startsWith('ResizeObserver loop')) return;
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
