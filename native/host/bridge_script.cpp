#include "host/bridge_script.h"

#include <nlohmann/json.hpp>

namespace tarvo::host {

namespace {

// Page side of the bridge. Replies are JSON text, parsed here; errors reject with an Error
// whose message is the command's error string. Listeners live in the page; the host only knows
// their ids, so a delivery names the ids it is for. A delivery can overtake the answer that
// tells the page a new listener's id: while a listen is under way, deliveries for ids the page
// does not know yet are kept and handed over once the id arrives.
constexpr std::string_view kTemplate = R"JS((() => {
  if (window.__TARVO_HOST__) return;
  const label = __LABEL__;
  const handler = window.webkit.messageHandlers.__HANDLER__;
  const listeners = new Map();
  const early = new Map();
  let pendingListens = 0;
  const invoke = async (command, args) => {
    const reply = await handler.postMessage(JSON.stringify({ command, args: args ?? {} }));
    return JSON.parse(reply);
  };
  const call = (id, message) => {
    try { listeners.get(id)({ event: message.event, id, payload: message.payload }); }
    catch (error) { console.error(error); }
  };
  const host = {
    inHost: true,
    platform: __PLATFORM__,
    windowLabel: label,
    invoke,
    async listen(event, callback) {
      pendingListens += 1;
      let id;
      try {
        id = await invoke('plugin:event|listen', { event });
      } finally {
        pendingListens -= 1;
      }
      listeners.set(id, callback);
      const kept = early.get(id) ?? [];
      early.delete(id);
      for (const message of kept) call(id, message);
      if (pendingListens === 0) early.clear();
      return id;
    },
    async unlisten(event, id) {
      listeners.delete(id);
      await invoke('plugin:event|unlisten', { event, eventId: id });
    },
    emit: (event, payload) => invoke('plugin:event|emit', { event, payload: payload ?? null }),
    emitTo: (target, event, payload) =>
      invoke('plugin:event|emit_to', { target, event, payload: payload ?? null }),
    deliver(message) {
      for (const id of message.ids) {
        if (listeners.has(id)) call(id, message);
        else if (pendingListens > 0) early.set(id, [...(early.get(id) ?? []), message]);
      }
    },
  };
  Object.defineProperty(window, '__TARVO_HOST__', { value: Object.freeze(host), enumerable: false });
})();
)JS";

void replace(std::string& text, std::string_view marker, std::string_view value) {
    const std::size_t at = text.find(marker);
    text.replace(at, marker.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view window_label, std::string_view platform) {
    std::string script(kTemplate);
    replace(script, "__LABEL__", nlohmann::json(window_label).dump());
    replace(script, "__HANDLER__", kBridgeHandlerName);
    replace(script, "__PLATFORM__", nlohmann::json(platform).dump());
    return script;
}

std::string delivery_script(std::string_view event_json) {
    return "window.__TARVO_HOST__ && window.__TARVO_HOST__.deliver(" + std::string(event_json) + ");";
}

}  // namespace tarvo::host
