import type { MessengerStart, SupportMessenger } from './support-messenger.ts';
import './scripted-messenger.css';

/** The app id under which the stand-in offers this messenger; the real one cannot run on this machine. */
export const SCRIPTED_APP_ID = 'scripted';
/** How long the scripted staff take to answer. */
const REPLY_DELAY_MS = 1500;

type Translate = (key: string, values?: Record<string, string>) => string;

interface Message {
  from: 'user' | 'staff';
  text: string;
}

/**
 * A messenger that stands in for the real one: drawn by itself over the page as the real one is
 * (plain elements, texts set as text), it keeps the conversation of this page's life and answers
 * each message with a scripted reply, counted unread while it is closed.
 */
export function createScriptedMessenger(translate: Translate): SupportMessenger {
  let settings: MessengerStart | null = null;
  let messages: Message[] = [];
  let unread = 0;
  let panel: HTMLElement | null = null;
  const unreadListeners = new Set<(count: number) => void>();
  const timers = new Set<ReturnType<typeof setTimeout>>();

  const setUnread = (count: number) => {
    unread = count;
    for (const listener of [...unreadListeners]) listener(count);
  };

  const element = <K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string) => {
    const made = document.createElement(tag);
    made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  };

  function close() {
    panel?.remove();
    panel = null;
  }

  function draw(prefill?: string) {
    close();
    if (!settings) return;
    const root = element('section', 'tv-scripted-messenger');
    root.dataset.testid = 'scripted-messenger';
    root.lang = settings.language;
    root.setAttribute('aria-label', translate('support.messenger_title'));
    const head = element('header', 'tv-scripted-messenger__head');
    head.append(element('strong', '', translate('support.messenger_title')));
    const closeButton = element('button', 'tv-scripted-messenger__close', '×');
    closeButton.type = 'button';
    closeButton.setAttribute('aria-label', translate('support.messenger_close'));
    closeButton.dataset.testid = 'scripted-messenger-close';
    closeButton.addEventListener('click', close);
    head.append(closeButton);
    const who = settings.identity ? settings.identity.name : translate('support.messenger_visitor');
    const list = element('ol', 'tv-scripted-messenger__messages');
    list.append(element('li', 'tv-scripted-messenger__note', translate('support.messenger_greeting', { name: who })));
    for (const message of messages) list.append(element('li', `tv-scripted-messenger__message tv-scripted-messenger__message--${message.from}`, message.text));
    const field = element('textarea', 'tv-scripted-messenger__field');
    field.value = prefill ?? '';
    field.dataset.testid = 'scripted-messenger-field';
    field.setAttribute('aria-label', translate('support.messenger_field'));
    const send = element('button', 'tv-scripted-messenger__send', translate('support.messenger_send'));
    send.type = 'button';
    send.dataset.testid = 'scripted-messenger-send';
    send.addEventListener('click', () => {
      const text = field.value.trim();
      if (!text) return;
      messages = [...messages, { from: 'user', text }];
      const timer = setTimeout(() => {
        timers.delete(timer);
        messages = [...messages, { from: 'staff', text: translate('support.messenger_reply') }];
        if (panel) draw();
        else setUnread(unread + 1);
      }, REPLY_DELAY_MS);
      timers.add(timer);
      draw();
    });
    root.append(head, list, field, send);
    document.body.append(root);
    panel = root;
    field.focus();
    setUnread(0);
  }

  return {
    start(next) {
      settings = next;
    },
    update(changes) {
      if (!settings) return;
      settings = { ...settings, ...(changes.language ? { language: changes.language } : {}), ...(changes.identity ? { identity: changes.identity } : {}) };
      if (panel) draw();
    },
    show(prefill) {
      draw(prefill);
    },
    shutdown() {
      close();
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      settings = null;
      messages = [];
      setUnread(0);
    },
    unreadCount: () => unread,
    onUnreadCount(listener) {
      unreadListeners.add(listener);
      return () => unreadListeners.delete(listener);
    },
  };
}
