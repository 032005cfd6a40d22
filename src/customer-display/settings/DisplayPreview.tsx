import { useEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import displaySheet from '../display.css?inline';
import { DisplayKitProvider, makeDisplayKit } from '../screens/display-context';
import { ScreenView } from '../screens/ScreenView';
import type { DisplaySnapshot } from '../protocol';

const FRAME_WIDTH = 1920;
const FRAME_HEIGHT = 1080;

/**
 * The display page's own screens drawn at their full 1920 by 1080 frame, scaled down to the width
 * they are given. They live in a shadow root, so the display's sheet styles them and nothing else.
 */
export function DisplayPreview({ snapshot, language, width }: { snapshot: DisplaySnapshot; language: string; width: number }) {
  const host = useRef<HTMLDivElement>(null);
  const [root, setRoot] = useState<ShadowRoot | null>(null);
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    const shadow = element.shadowRoot ?? element.attachShadow({ mode: 'open' });
    const sheet = document.createElement('style');
    // The page's own frame rules aim at html, body and #root: here the frame is the shadow's box,
    // and it drops what it would inherit from the till's page (line height, letter spacing).
    sheet.textContent = `${displaySheet}\n.cd-preview-frame { all: initial; display: block; box-sizing: border-box; width: ${FRAME_WIDTH}px; height: ${FRAME_HEIGHT}px; position: relative; overflow: hidden; font-family: 'DM Sans', system-ui, sans-serif; color: #211a14; background: #f7f3ee; }`;
    shadow.replaceChildren(sheet);
    setRoot(shadow);
  }, []);
  const kit = useMemo(
    () => makeDisplayKit({ language, money: snapshot.money, unit: 1, zoom: 100, send: () => {}, setLanguage: () => {} }),
    [language, snapshot.money],
  );
  const scale = width / FRAME_WIDTH;
  return (
    <div
      ref={host}
      className="tv-display-preview__screen"
      style={{ width, height: FRAME_HEIGHT * scale }}
      inert
      data-testid="display-preview-screen"
    >
      {root &&
        createPortal(
          <div style={{ transform: `scale(${scale})`, transformOrigin: 'top left', width: FRAME_WIDTH, height: FRAME_HEIGHT }}>
            <div className="cd-preview-frame">
              <DisplayKitProvider kit={kit}>
                <div className="cd-page">
                  <ScreenView snapshot={snapshot} highlight={null} />
                </div>
              </DisplayKitProvider>
            </div>
          </div>,
          root,
        )}
    </div>
  );
}
