/**
 * One notice per episode of the shop being locked: reported while the cached shop still reads
 * active, and again only once it has been seen active after that.
 */
export function createShopLockNotice() {
  let reported = false;
  return {
    statusSeen(status: string | null): void {
      if (status === 'active') reported = false;
    },
    /** Whether this shop-locked signal is to be reported. */
    signalled(hasToken: boolean, cachedStatus: string | null): boolean {
      if (!hasToken || cachedStatus !== 'active' || reported) return false;
      reported = true;
      return true;
    },
  };
}
