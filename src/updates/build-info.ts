/** The build's identifier and the release channel it belongs to, build settings both. */
export const buildId: string = import.meta.env.VITE_TARVO_BUILD_ID || 'dev';
export const stagingChannel: boolean = import.meta.env.VITE_TARVO_RELEASE_CHANNEL === 'staging';
