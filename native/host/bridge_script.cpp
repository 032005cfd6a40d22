#include "host/bridge_script.h"

#include <nlohmann/json.hpp>

namespace tarvo::host {

namespace {

// Page side of the bridge. Replies are JSON text, parsed here; errors reject with an Error
// whose message is the command's error string. Listeners live in the page; the host only knows
// their ids, so a delivery names the ids it is for.
constexpr std::string_view kTemplate = R"JS((() => {
  if (window.__TARVO_HOST__) return;
  const label = __LABEL__;
  const handler = window.webkit.messageHandlers.__HANDLER__;
  const listeners = new Map();
  const invoke = async (command, args) => {
    const reply = await handler.postMessage(JSON.stringify({ command, args: args ?? {} }));
    return JSON.parse(reply);
  };
  const host = {
    inHost: true,
    platform: __PLATFORM__,
    windowLabel: label,
    invoke,
    async listen(event, callback) {
      const id = await invoke('plugin:event|listen', { event });
      listeners.set(id, callback);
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
        const callback = listeners.get(id);
        if (callback) {
          try { callback({ event: message.event, id, payload: message.payload }); }
          catch (error) { console.error(error); }
        }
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
