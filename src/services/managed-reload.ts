let pending = false;

/** Whether the page is reloading on purpose (sign-in change, training, register), so no leave prompt. */
export function isManagedReloadPending(): boolean {
  return pending;
}

export function managedReload(): void {
  pending = true;
  window.location.reload();
}
