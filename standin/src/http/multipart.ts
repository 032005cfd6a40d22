import { ApiError } from './errors.ts';

export interface UploadedFile {
  /** The name the sender gave; for display only, never a path on our side. */
  filename: string;
  declaredType: string;
  data: Buffer;
}

const CRLF = Buffer.from('\r\n');
const HEADER_END = Buffer.from('\r\n\r\n');

function boundaryOf(contentType: string | undefined): string {
  const match = /^multipart\/form-data\s*;.*?boundary=(?:"([^"]+)"|([^\s;]+))/i.exec(contentType ?? '');
  const boundary = match?.[1] ?? match?.[2];
  if (!boundary || boundary.length > 70) throw new ApiError(400, 'MULTIPART_EXPECTED');
  return boundary;
}

function headerParameter(headers: string, name: string): string | null {
  const match = new RegExp(`;\\s*${name}="([^"]*)"`, 'i').exec(headers);
  return match ? match[1]! : null;
}

/** The one file sent under `field` in a multipart/form-data body. */
export function uploadedFile(contentType: string | undefined, body: Buffer, field: string): UploadedFile {
  const delimiter = Buffer.from(`--${boundaryOf(contentType)}`);
  let start = body.indexOf(delimiter);
  while (start !== -1) {
    const headersStart = start + delimiter.length + CRLF.length;
    const next = body.indexOf(delimiter, headersStart);
    if (next === -1) break;
    const headersEnd = body.indexOf(HEADER_END, headersStart);
    if (headersEnd !== -1 && headersEnd < next) {
      const headers = body.subarray(headersStart, headersEnd).toString('utf8');
      const disposition = /^content-disposition:(.*)$/im.exec(headers)?.[1] ?? '';
      if (headerParameter(disposition, 'name') === field && headerParameter(disposition, 'filename') !== null) {
        return {
          filename: headerParameter(disposition, 'filename')!,
          declaredType: /^content-type:\s*(.+)$/im.exec(headers)?.[1]?.trim() ?? '',
          // The part's content ends with the line break that precedes the next delimiter.
          data: body.subarray(headersEnd + HEADER_END.length, next - CRLF.length),
        };
      }
    }
    start = next;
  }
  throw new ApiError(400, 'FILE_REQUIRED', field);
}
