/** The customer display page; its screens replace this placeholder. */
export function CustomerDisplay() {
  return (
    <main className="display-placeholder">
      <h1>Tarvo</h1>
    </main>
  );
}
