// Rows for a paper width: every text is normalised for the printer and fitted to the columns.
import type { DocumentContext } from './documentContext.ts';
import type { PrintEmphasis, PrintRow } from './printRow.ts';
import { centre, normaliseForPrint, pair, printLength, repeat, truncate, wrap } from './printText.ts';

const TRAINING_PREFIX = 'ENT-';

/** A receipt number as printed: training documents carry "ENT-" in front, once. */
export function printedReceiptNumber(ctx: Pick<DocumentContext, 'training'>, receiptNumber: string): string {
  return ctx.training && !receiptNumber.startsWith(TRAINING_PREFIX) ? `${TRAINING_PREFIX}${receiptNumber}` : receiptNumber;
}

export class ReceiptRowBuilder {
  readonly rows: PrintRow[] = [];
  readonly columns: number;
  /** Characters on a line printed at double width. */
  readonly halfColumns: number;

  constructor(
    readonly ctx: DocumentContext,
    columns: number,
  ) {
    this.columns = columns;
    this.halfColumns = Math.floor(columns / 2);
  }

  text(text: string, emphasis: PrintEmphasis = 'normal'): this {
    this.rows.push({ kind: 'text', text: normaliseForPrint(text), emphasis });
    return this;
  }

  blank(): this {
    this.rows.push({ kind: 'blank' });
    return this;
  }

  logo(): this {
    this.rows.push({ kind: 'logo' });
    return this;
  }

  barcode(value: string, caption: string): this {
    this.rows.push({ kind: 'barcode', value, caption: normaliseForPrint(caption) });
    return this;
  }

  centred(text: string, emphasis: PrintEmphasis = 'normal'): this {
    return this.text(centre(text, emphasis === 'double' ? this.halfColumns : this.columns), emphasis);
  }

  /** A text wrapped to the paper, each piece centred. */
  centredWrapped(text: string, emphasis: PrintEmphasis = 'normal'): this {
    for (const piece of wrap(text, this.columns)) this.centred(piece, emphasis);
    return this;
  }

  /**
   * Left and right texts on one line. A double-size pair that does not fit whole at double width
   * prints bold at normal size: a cut "TOT…" beside its amount is worse than a smaller total.
   */
  pair(left: string, right: string, emphasis: PrintEmphasis = 'normal'): this {
    if (emphasis === 'double' && printLength(left) + 2 + printLength(right) > this.halfColumns) emphasis = 'bold';
    return this.text(pair(left, right, emphasis === 'double' ? this.halfColumns : this.columns), emphasis);
  }

  /** A line indented by `indent` spaces, cut to what is left of the paper. */
  indented(text: string, indent = 2): this {
    return this.text(' '.repeat(indent) + truncate(text, this.columns - indent));
  }

  thinRule(): this {
    return this.text(repeat('-', this.columns));
  }

  thickRule(): this {
    return this.text(repeat('=', this.columns));
  }

  /** Marks a training document; nothing outside training. */
  trainingBand(): this {
    const training = this.ctx.training;
    if (!training) return this;
    this.thickRule();
    for (const line of [training.marking, training.supervisorLine]) {
      this.centredWrapped(normaliseForPrint(line).replaceAll('—', '-'), 'bold');
    }
    return this.thickRule();
  }
}
