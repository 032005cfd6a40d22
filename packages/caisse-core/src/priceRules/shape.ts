/** A JSON object (not an array, not null): what stored rule parts must be before their fields are read. */
export const isPlainObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
