/**
 * A test setting: each document reads as still being produced for its first N requests, as a
 * service that renders documents after the fact answers while it works. Off (0) by default.
 */
export class DocumentReadiness {
  readonly #requests = new Map<string, number>();

  constructor(private readonly notReadyRequests: number) {}

  /** Counts one request for the document; true while it should still read as not ready. */
  stillProducing(documentKey: string): boolean {
    const seen = this.#requests.get(documentKey) ?? 0;
    if (seen >= this.notReadyRequests) return false;
    this.#requests.set(documentKey, seen + 1);
    return true;
  }
}
