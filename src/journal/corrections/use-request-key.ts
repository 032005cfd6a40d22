import { useRef } from 'react';

/**
 * The idempotency key of a money request: the same body sent again (after an answer that never
 * came) keeps its key, so the service records it once; another body gets a new key.
 */
export function useRequestKey(): (body: unknown) => string {
  const last = useRef<{ body: string; key: string } | null>(null);
  return (body) => {
    const text = JSON.stringify(body);
    if (last.current?.body !== text) last.current = { body: text, key: crypto.randomUUID() };
    return last.current.key;
  };
}
