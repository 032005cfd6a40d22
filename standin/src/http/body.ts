import type { IncomingMessage } from 'node:http';
import type { ZodType } from 'zod';
import { ApiError } from './errors.ts';

/** Reads the whole body, refusing more than `limit` bytes without buffering the excess. */
export async function readRawBody(request: IncomingMessage, limit: number): Promise<Buffer> {
  const declared = Number(request.headers['content-length'] ?? 0);
  if (declared > limit) throw new ApiError(413, 'PAYLOAD_TOO_LARGE', `at most ${limit} bytes`);
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    size += (chunk as Buffer).length;
    if (size > limit) throw new ApiError(413, 'PAYLOAD_TOO_LARGE', `at most ${limit} bytes`);
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

export async function readBody(request: IncomingMessage, limit: number): Promise<string> {
  return (await readRawBody(request, limit)).toString('utf8');
}

export function parseJson(text: string): unknown {
  if (text.trim() === '') return undefined;
  try {
    return JSON.parse(text);
  } catch {
    throw new ApiError(400, 'INVALID_JSON');
  }
}

const CODE = /^[A-Z][A-Z0-9_]*$/;

/**
 * Validates with a shared schema. Schemas name one upper-case code per field; the answer's
 * message is the first field's code with its path, and `fields` maps every failing path to its code.
 */
export function validate<T>(schema: ZodType<T>, value: unknown): T {
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  const fields: Record<string, string> = {};
  for (const issue of result.error.issues) {
    const path = issue.path.map(String).join('.') || '(body)';
    fields[path] ??= CODE.test(issue.message) ? issue.message : 'VALIDATION_FAILED';
  }
  const [path, code] = Object.entries(fields)[0]!;
  throw new ApiError(400, code, path, { fields });
}
