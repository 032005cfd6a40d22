/** The one error a handler throws; the app writes it as `{"message": "CODE: detail"}`. */
export class ApiError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    readonly detail?: string,
    readonly extra?: Record<string, unknown>,
  ) {
    super(detail ? `${code}: ${detail}` : code);
    this.name = 'ApiError';
  }

  body(): Record<string, unknown> {
    return { message: this.message, ...this.extra };
  }
}
