import type { ServerResponse } from 'node:http';

/** A reply handing `bytes` over as a file to save under `fileName`, its type taken as given. */
export const attachmentReply = (bytes: Uint8Array, contentType: string, fileName: string) => ({
  stream(response: ServerResponse) {
    response.writeHead(200, {
      'Content-Type': contentType,
      'Content-Length': bytes.length,
      'Content-Disposition': `attachment; filename="${fileName}"`,
      'X-Content-Type-Options': 'nosniff',
    });
    response.end(bytes);
  },
});

/** A reply handing a CSV file (its text and type as the core writes them) over to save under `fileName`. */
export const csvAttachment = (file: { text: string; contentType: string }, fileName: string) =>
  attachmentReply(Buffer.from(file.text, 'utf8'), file.contentType, fileName);
