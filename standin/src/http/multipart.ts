import { ApiError } from './errors.ts';

export interface FormPart {
  name: string;
  filename: string | null;
  contentType: string;
  data: Buffer;
}

const CRLF = Buffer.from('\r\n');
const HEADERS_END = Buffer.from('\r\n\r\n');

function boundaryOf(contentType: string | undefined): Buffer {
  const match = /^multipart\/form-data\s*;.*?boundary=(?:"([^"]+)"|([^\s;]+))/i.exec(contentType ?? '');
  if (!match) throw new ApiError(415, 'MULTIPART_REQUIRED');
  return Buffer.from(`--${match[1] ?? match[2]}`);
}

/** A header parameter such as `name="file"`; browsers percent-encode a quote inside it, so none ends early. */
function parameter(header: string, name: string): string | null {
  const match = new RegExp(`;\\s*${name}="([^"]*)"`, 'i').exec(header) ?? new RegExp(`;\\s*${name}=([^;\\s]+)`, 'i').exec(header);
  return match ? match[1]! : null;
}

/** Splits a multipart/form-data body into its parts; the bytes of each part are kept as sent. */
export function parseMultipart(body: Buffer, contentType: string | undefined): FormPart[] {
  const boundary = boundaryOf(contentType);
  const invalid = () => new ApiError(400, 'MULTIPART_INVALID');
  let at = body.indexOf(boundary);
  if (at < 0) throw invalid();
  const parts: FormPart[] = [];
  for (;;) {
    at += boundary.length;
    if (body.subarray(at, at + 2).toString('latin1') === '--') return parts;
    if (!body.subarray(at, at + 2).equals(CRLF)) throw invalid();
    const next = body.indexOf(Buffer.concat([CRLF, boundary]), at);
    if (next < 0) throw invalid();
    const part = body.subarray(at + 2, next);
    const headersEnd = part.indexOf(HEADERS_END);
    if (headersEnd < 0) throw invalid();
    const headers = part.subarray(0, headersEnd).toString('utf8').split('\r\n');
    const disposition = headers.find((line) => /^content-disposition:/i.test(line));
    const name = disposition ? parameter(disposition, 'name') : null;
    if (name === null) throw invalid();
    const type = headers.find((line) => /^content-type:/i.test(line));
    parts.push({
      name,
      filename: parameter(disposition!, 'filename'),
      contentType: type ? type.slice(type.indexOf(':') + 1).split(';')[0]!.trim().toLowerCase() : 'text/plain',
      data: part.subarray(headersEnd + HEADERS_END.length),
    });
    at = next + CRLF.length;
  }
}
