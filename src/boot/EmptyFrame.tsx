/** The calm page shown where the chosen screen is not part of this build. */
export function EmptyFrame() {
  return (
    <main className="tv-app-empty" data-screen="none">
      <span className="tv-app-empty__mark">Tarvo</span>
    </main>
  );
}
