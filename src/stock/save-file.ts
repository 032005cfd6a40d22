import { platform } from '../platform';

/** Saves a file for the user: into Downloads inside the desktop host, as a browser download elsewhere. */
export async function saveForUser(name: string, blob: Blob): Promise<void> {
  if (platform.setting === 'desktop') {
    await platform.writeFile(name, new Uint8Array(await blob.arrayBuffer()));
    return;
  }
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
