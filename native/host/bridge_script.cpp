#include "host/bridge_script.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

namespace tarvo::host {

namespace {

// Page side of the bridge. Replies are JSON text, parsed here; errors reject with an Error
// whose message is the command's error string. Listeners live in the page; the host only knows
// their ids, so a delivery names the ids it is for. A delivery can overtake the answer that
// tells the page a new listener's id: while a listen is under way, deliveries for ids the page
// does not know yet are kept and handed over once the id arrives. The secret lives in this
// closure only: frames of other origins cannot read it, so the host can tell their messages
// from the page's.
constexpr std::string_view kTemplate = R"JS((() => {
  if (window.__TARVO_HOST__) return;
  const label = __LABEL__;
  const secret = __SECRET__;
  const handler = window.webkit.messageHandlers.__HANDLER__;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const listeners = new Map();
  const early = new Map();
  let pendingListens = 0;
  const invoke = async (command, args) => {
    const reply = await post(stringify({ secret, command, args: args ?? {} }));
    return parse(reply);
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

// Compares without stopping at the first difference, so timing tells nothing of the secret.
bool same_secret(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size() || expected.empty()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return difference == 0;
}

}  // namespace

std::optional<std::string> new_bridge_secret() {
    std::array<unsigned char, 32> bytes{};
    for (std::size_t filled = 0; filled < bytes.size();) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        filled += static_cast<std::size_t>(got);
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0f];
    }
    return out;
}

BridgeMessage read_bridge_message(std::string_view text, std::string_view window_secret) {
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("secret") || !message.at("secret").is_string() ||
        !same_secret(message.at("secret").get_ref<const std::string&>(), window_secret)) {
        return {.kind = BridgeMessage::Kind::Foreign, .call = {}, .problem = {}};
    }
    if (!message.contains("command") || !message.at("command").is_string()) {
        return {.kind = BridgeMessage::Kind::Malformed, .call = {}, .problem = "a bridge message needs a command name"};
    }
    return {.kind = BridgeMessage::Kind::Call,
            .call = {.command = message.at("command").get<std::string>(), .args = message.value("args", nlohmann::json::object())},
            .problem = {}};
}

std::string bridge_script(std::string_view window_label, std::string_view platform, std::string_view secret) {
    std::string script(kTemplate);
    replace(script, "__SECRET__", nlohmann::json(secret).dump());
    replace(script, "__LABEL__", nlohmann::json(window_label).dump());
    replace(script, "__HANDLER__", kBridgeHandlerName);
    replace(script, "__PLATFORM__", nlohmann::json(platform).dump());
    return script;
}

std::string delivery_script(std::string_view event_json) {
    return "window.__TARVO_HOST__ && window.__TARVO_HOST__.deliver(" + std::string(event_json) + ");";
}

}  // namespace tarvo::host
