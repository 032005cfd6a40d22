import type { Page } from 'playwright-core';

/** A signature drawn across the display's pad with the mouse, as a finger would. */
export async function drawSignature(display: Page): Promise<void> {
  const box = (await display.locator('.tv-signature-pad__canvas').boundingBox())!;
  await display.mouse.move(box.x + box.width * 0.1, box.y + box.height * 0.6);
  await display.mouse.down();
  for (let step = 1; step <= 30; step += 1) {
    await display.mouse.move(box.x + box.width * (0.1 + step * 0.025), box.y + box.height * (0.5 + 0.2 * Math.sin(step / 3)));
  }
  await display.mouse.up();
}
