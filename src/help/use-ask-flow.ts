import { onlineManager } from '@tanstack/react-query';
import { useEffect, useState, useSyncExternalStore } from 'react';
import { createAskFlow, type AskFlow, type AskState } from './ask-flow.ts';
import { askHelp, reportHelpOutcome } from './help.service.ts';

const isOnline = () => onlineManager.isOnline();

/** The cache's online state, which decides whether a question may be asked. */
export const useOnline = () => useSyncExternalStore((listener) => onlineManager.subscribe(listener), isOnline);

/** The ask flow of one opening of the help: closing it reports what is left to report. */
export function useAskFlow(): { flow: AskFlow; state: AskState } {
  const [flow] = useState(() => createAskFlow({ ask: askHelp, report: reportHelpOutcome, isOnline }));
  const state = useSyncExternalStore(flow.subscribe, flow.state);
  useEffect(() => () => flow.close(), [flow]);
  return { flow, state };
}
