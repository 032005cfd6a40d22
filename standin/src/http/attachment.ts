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
