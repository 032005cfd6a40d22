import { ApiError } from './errors.ts';

export interface UploadedFile {
  fileName: string;
  /** As the sender declared it; judge the content, never this alone. */
  declaredType: string;
  data: Buffer;
}

/** A multipart form: text fields and files by field name (the first of a repeated name wins). */
export interface Upload {
  fields: Record<string, string>;
  files: Record<string, UploadedFile>;
}

const HEADER_END = Buffer.from('\r\n\r\n');

function parameter(header: string, name: string): string | null {
  const match = new RegExp(`;\\s*${name}="([^"]*)"`, 'i').exec(header) ?? new RegExp(`;\\s*${name}=([^;\\s]+)`, 'i').exec(header);
  return match ? match[1]! : null;
}

/** Reads a `multipart/form-data` body; a body that is not one is refused as INVALID_MULTIPART. */
export function parseMultipart(contentType: string | undefined, body: Buffer): Upload {
  const boundary = contentType && /^multipart\/form-data/i.test(contentType) ? parameter(contentType, 'boundary') : null;
  if (!boundary) throw new ApiError(400, 'INVALID_MULTIPART');
  const delimiter = Buffer.from(`\r\n--${boundary}`);
  // The first delimiter has no line break before it.
  const framed = Buffer.concat([Buffer.from('\r\n'), body]);
  const upload: Upload = { fields: {}, files: {} };
  let at = framed.indexOf(delimiter);
  if (at < 0) throw new ApiError(400, 'INVALID_MULTIPART');
  for (;;) {
    const after = at + delimiter.length;
    if (framed.subarray(after, after + 2).toString() === '--') return upload;
    const headerEnd = framed.indexOf(HEADER_END, after);
    const next = framed.indexOf(delimiter, after);
    if (headerEnd < 0 || next < 0 || headerEnd > next) throw new ApiError(400, 'INVALID_MULTIPART');
    const headers = framed.subarray(after + 2, headerEnd).toString('utf8');
    const data = framed.subarray(headerEnd + HEADER_END.length, next);
    const disposition = /^content-disposition:(.*)$/im.exec(headers)?.[1] ?? '';
    const name = parameter(disposition, 'name');
    if (name !== null) {
      const fileName = parameter(disposition, 'filename');
      if (fileName !== null) {
        upload.files[name] ??= { fileName, declaredType: (/^content-type:\s*(.*)$/im.exec(headers)?.[1] ?? '').trim(), data: Buffer.from(data) };
      } else {
        upload.fields[name] ??= data.toString('utf8');
      }
    }
    at = next;
  }
}

export type SniffedType = 'image/jpeg' | 'image/png' | 'image/webp' | 'application/pdf';

/** The type a file's first bytes show, whatever its name or declared type say. */
export function sniffType(data: Buffer): SniffedType | null {
  if (data.length >= 3 && data[0] === 0xff && data[1] === 0xd8 && data[2] === 0xff) return 'image/jpeg';
  if (data.length >= 8 && data.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'image/png';
  if (data.length >= 12 && data.subarray(0, 4).toString('latin1') === 'RIFF' && data.subarray(8, 12).toString('latin1') === 'WEBP') return 'image/webp';
  if (data.length >= 5 && data.subarray(0, 5).toString('latin1') === '%PDF-') return 'application/pdf';
  return null;
}
