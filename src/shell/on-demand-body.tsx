import { lazy, Suspense, type ComponentType } from 'react';
import { Spinner } from '../components';
import type { RecordPanelBodyProps } from './record-panels';

/** A record panel's body fetched the first time a panel shows it, not with the frame. */
export function onDemandBody(load: () => Promise<ComponentType<RecordPanelBodyProps>>): ComponentType<RecordPanelBodyProps> {
  const Body = lazy(async () => ({ default: await load() }));
  return function OnDemandBody(props: RecordPanelBodyProps) {
    return (
      <Suspense fallback={<Spinner />}>
        <Body {...props} />
      </Suspense>
    );
  };
}
