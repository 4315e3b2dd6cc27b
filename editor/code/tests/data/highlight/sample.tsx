import * as React from "react";
type Props = { title: string; items?: number[] };
export const List: React.FC<Props> = ({ title, items = [] }: Props) => {
  const [open, setOpen] = React.useState<boolean>(false);
  return (
    <section aria-label={title}>
      <h1 className="title">{title}</h1>
      {items.map((n) => <Item key={n} value={n * 2} />)}
      <button onClick={() => setOpen(!open)} disabled>Toggle</button>
      <></>
    </section>
  );
};
function Item({ value }: { value: number }): JSX.Element { return <li>{value}</li>; }
