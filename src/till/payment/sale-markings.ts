// The marking numbers typed on the ticket, as the sale and its precheck send them: only for the
// units the body's lines sell (the service refuses any other), typed numbers only.

interface SentLine {
  readonly tracked_item_ids?: readonly string[];
}

export function unitMarkingsBody(typed: Readonly<Record<string, string>>, lines: readonly SentLine[]) {
  const sold = new Set(lines.flatMap((line) => line.tracked_item_ids ?? []));
  const unitMarkings = Object.entries(typed)
    .filter(([unitId, number]) => sold.has(unitId) && number.trim() !== '')
    .map(([unitId, number]) => ({ tracked_item_id: unitId, fnuci_number: number.trim() }));
  return unitMarkings.length > 0 ? { unit_markings: unitMarkings } : {};
}
