/** The LAN parts wired to this till: the server keeper and the link the display controller fans out to. */
import { platform } from '../../platform';
import { storedTraining } from '../../services/stored-identity.ts';
import { localDisplaySettings } from '../windows/local-display-settings.ts';
import { listenUntilStopped } from '../protocol/host-event-link.ts';
import { lanCommands } from './lan-commands.ts';
import { createLanServerKeeper } from './lan-keeper.ts';
import { createLanDisplayLink } from './lan-link.ts';
import { lanState } from './lan-state.ts';

export const lanServerKeeper = createLanServerKeeper({
  setting: platform.setting,
  commands: lanCommands,
  state: lanState,
  listen: (event, handler) => listenUntilStopped(platform, event, handler),
});

export const createTillLanLink = () =>
  createLanDisplayLink({
    listen: (event, handler) => platform.listen(event, handler),
    broadcast: (frame) => lanCommands.broadcast(frame),
    tabletsOn: () => localDisplaySettings.get().tablets,
    inTraining: () => storedTraining() !== null,
    serverRunning: () => lanState.status.get().running,
  });
