/** A country's flag as its two-letter code in a tag: no flag pictures ship with the page. */
export function Flag({ country }: { country: string }) {
  return (
    <span className="cd-flag" aria-hidden="true" data-country={country}>
      {country}
    </span>
  );
}
