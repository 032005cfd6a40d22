import { useState, useSyncExternalStore } from 'react';
import { UpdateController, type UpdateControllerOptions, type UpdateState } from './update-controller.ts';

/** Makes a screen's own controller; tests hand in one over a fake updater. */
export type ControllerFactory = (options: UpdateControllerOptions) => UpdateController;

const hostController: ControllerFactory = (options) => new UpdateController(options);

/** The screen's update state, in use (and checking, with `auto` or `mandatory`) while it is mounted. */
export function useUpdateController(options: UpdateControllerOptions = {}, make: ControllerFactory = hostController): [UpdateState, UpdateController] {
  // One subscription for the component's life: each new one would restart the controller.
  const [{ controller, subscribe }] = useState(() => {
    const made = make(options);
    return { controller: made, subscribe: (listener: () => void) => made.subscribe(listener) };
  });
  const state = useSyncExternalStore(subscribe, () => controller.state);
  return [state, controller];
}
