/** `{mod} K`: Command K on macOS, Control K elsewhere, without other modifiers. */
export function opensSearch(event: Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey' | 'shiftKey'>, platformName: string | null): boolean {
  if (event.key.toLowerCase() !== 'k' || event.altKey || event.shiftKey) return false;
  return platformName === 'macos' ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
}
