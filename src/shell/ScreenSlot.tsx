import type { ComponentType } from 'react';
import { onDemandComponent } from '../boot/OnDemand';
import { Spinner } from '../components';
import type { ScreenId } from '../navigation/route-table.ts';
import { loadScreen, type ScreenProps } from '../navigation/screen-modules.ts';

const screens = new Map<ScreenId, ComponentType<ScreenProps>>();

/** The current screen, behind the frame's loading state while its module is fetched the first time. */
export function ScreenSlot({ id, props, instance }: { id: ScreenId; props: ScreenProps; instance: string | number }) {
  let Screen = screens.get(id);
  if (!Screen) {
    Screen = onDemandComponent(() => loadScreen(id), <Spinner />);
    screens.set(id, Screen);
  }
  return <Screen key={instance} {...props} />;
}
