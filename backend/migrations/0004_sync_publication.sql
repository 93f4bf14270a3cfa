-- The sync service replicates both tables through this publication.
do $$
begin
    if not exists (select 1 from pg_publication where pubname = 'powersync') then
        create publication powersync for table public.prompt_categories, public.prompt_entries;
    end if;
end;
$$;
