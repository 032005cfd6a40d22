import { onlineManager } from '@tanstack/react-query';
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { createAskFlow, type AskFlow, type AskState } from './ask-flow.ts';
import { askHelp, reportHelpOutcome } from './help.service.ts';

const isOnline = () => onlineManager.isOnline();

/** The cache's online state, which decides whether a question may be asked. */
export const useOnline = () => useSyncExternalStore((listener) => onlineManager.subscribe(listener), isOnline);

/** The ask flow of one opening of the help: closing it reports what is left to report. */
export function useAskFlow(): { flow: AskFlow; state: AskState } {
  const { i18n } = useTranslation();
  // The flow outlives renders; a question goes in the language shown when it is asked.
  const language = useRef(i18n.language);
  language.current = i18n.language;
  const [flow] = useState(() => createAskFlow({ ask: (question) => askHelp(question, language.current), report: reportHelpOutcome, isOnline }));
  const state = useSyncExternalStore(flow.subscribe, flow.state);
  useEffect(() => () => flow.close(), [flow]);
  return { flow, state };
}
