import type { AccessContext } from '../registry.ts';
import type { ScreenId } from '../route-table.ts';

/** The shop's owner, out of training, in a build that holds the screens `built`; no platform link, no trade-ins. */
export const ownerAccess = (...built: ScreenId[]): AccessContext => ({ viewer: { role: 'owner' }, training: false, tarvoLinked: false, tradeInsOffered: false, built: new Set(built) });
