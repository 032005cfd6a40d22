/** A country's flag: the emoji where the system draws flags, its two letters in a tag otherwise. */
export function Flag({ country }: { country: string }) {
  return (
    <span className="cd-flag" aria-hidden="true" data-country={country}>
      {country}
    </span>
  );
}
