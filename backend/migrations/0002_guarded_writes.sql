-- Guarded writes used by the upload of the desktop client. A row is written only when
-- it is new or when its incoming updated_at is later than the stored one, so an older
-- or replayed change never overwrites a newer one. Each function returns the number of
-- rows it wrote. They run with the caller's rights: row-level security decides which
-- rows a user may insert or change, and a row of another user fails with 42501.

create or replace function public.upsert_prompt_categories_guarded(rows jsonb)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    written integer;
begin
    if rows is null or jsonb_typeof(rows) <> 'array' then
        raise exception 'rows must be a JSON array' using errcode = '22023';
    end if;
    insert into public.prompt_categories as t
        (id, user_id, origin_id, name, color, icon, created_at, updated_at, deleted_at, sort_order, last_modified_by)
    select distinct on (r.id)
        r.id, coalesce(r.user_id, auth.uid()), r.origin_id, r.name, r.color, r.icon,
        r.created_at, r.updated_at, r.deleted_at, r.sort_order, r.last_modified_by
    from jsonb_populate_recordset(null::public.prompt_categories, rows) as r
    order by r.id, r.updated_at desc nulls last
    on conflict (id) do update set
        user_id = excluded.user_id,
        origin_id = excluded.origin_id,
        name = excluded.name,
        color = excluded.color,
        icon = excluded.icon,
        created_at = excluded.created_at,
        updated_at = excluded.updated_at,
        deleted_at = excluded.deleted_at,
        sort_order = excluded.sort_order,
        last_modified_by = excluded.last_modified_by
    where excluded.updated_at > t.updated_at;
    get diagnostics written = row_count;
    return written;
end;
$$;

create or replace function public.upsert_prompt_entries_guarded(rows jsonb)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    written integer;
begin
    if rows is null or jsonb_typeof(rows) <> 'array' then
        raise exception 'rows must be a JSON array' using errcode = '22023';
    end if;
    insert into public.prompt_entries as t
        (id, user_id, origin_id, category_id, title, prompt, created_at, updated_at, deleted_at, sort_order, last_modified_by)
    select distinct on (r.id)
        r.id, coalesce(r.user_id, auth.uid()), r.origin_id, r.category_id, r.title, r.prompt,
        r.created_at, r.updated_at, r.deleted_at, r.sort_order, r.last_modified_by
    from jsonb_populate_recordset(null::public.prompt_entries, rows) as r
    order by r.id, r.updated_at desc nulls last
    on conflict (id) do update set
        user_id = excluded.user_id,
        origin_id = excluded.origin_id,
        category_id = excluded.category_id,
        title = excluded.title,
        prompt = excluded.prompt,
        created_at = excluded.created_at,
        updated_at = excluded.updated_at,
        deleted_at = excluded.deleted_at,
        sort_order = excluded.sort_order,
        last_modified_by = excluded.last_modified_by
    where excluded.updated_at > t.updated_at;
    get diagnostics written = row_count;
    return written;
end;
$$;

-- Patches carry "id", "updated_at" and the changed columns only; columns a row map
-- does not name keep their stored values. A patch never creates a row.
create or replace function public.patch_prompt_categories_guarded(rows jsonb)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    written integer;
begin
    if rows is null or jsonb_typeof(rows) <> 'array' then
        raise exception 'rows must be a JSON array' using errcode = '22023';
    end if;
    with incoming as (
        select distinct on (p.value ->> 'id') p.value as r, (p.value ->> 'updated_at')::timestamptz as stamp
        from jsonb_array_elements(rows) as p
        where jsonb_typeof(p.value) = 'object' and p.value ? 'id' and p.value ? 'updated_at'
        order by p.value ->> 'id', (p.value ->> 'updated_at')::timestamptz desc nulls last
    )
    update public.prompt_categories as t set
        user_id = case when i.r ? 'user_id' then (i.r ->> 'user_id')::uuid else t.user_id end,
        origin_id = case when i.r ? 'origin_id' then i.r ->> 'origin_id' else t.origin_id end,
        name = case when i.r ? 'name' then i.r ->> 'name' else t.name end,
        color = case when i.r ? 'color' then (i.r ->> 'color')::bigint else t.color end,
        icon = case when i.r ? 'icon' then (i.r ->> 'icon')::bigint else t.icon end,
        created_at = case when i.r ? 'created_at' then (i.r ->> 'created_at')::timestamptz else t.created_at end,
        updated_at = i.stamp,
        deleted_at = case when i.r ? 'deleted_at' then (i.r ->> 'deleted_at')::timestamptz else t.deleted_at end,
        sort_order = case when i.r ? 'sort_order' then (i.r ->> 'sort_order')::double precision else t.sort_order end,
        last_modified_by = case when i.r ? 'last_modified_by' then i.r ->> 'last_modified_by' else t.last_modified_by end
    from incoming as i
    where t.id = i.r ->> 'id' and i.stamp > t.updated_at;
    get diagnostics written = row_count;
    return written;
end;
$$;

create or replace function public.patch_prompt_entries_guarded(rows jsonb)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    written integer;
begin
    if rows is null or jsonb_typeof(rows) <> 'array' then
        raise exception 'rows must be a JSON array' using errcode = '22023';
    end if;
    with incoming as (
        select distinct on (p.value ->> 'id') p.value as r, (p.value ->> 'updated_at')::timestamptz as stamp
        from jsonb_array_elements(rows) as p
        where jsonb_typeof(p.value) = 'object' and p.value ? 'id' and p.value ? 'updated_at'
        order by p.value ->> 'id', (p.value ->> 'updated_at')::timestamptz desc nulls last
    )
    update public.prompt_entries as t set
        user_id = case when i.r ? 'user_id' then (i.r ->> 'user_id')::uuid else t.user_id end,
        origin_id = case when i.r ? 'origin_id' then i.r ->> 'origin_id' else t.origin_id end,
        category_id = case when i.r ? 'category_id' then i.r ->> 'category_id' else t.category_id end,
        title = case when i.r ? 'title' then i.r ->> 'title' else t.title end,
        prompt = case when i.r ? 'prompt' then i.r ->> 'prompt' else t.prompt end,
        created_at = case when i.r ? 'created_at' then (i.r ->> 'created_at')::timestamptz else t.created_at end,
        updated_at = i.stamp,
        deleted_at = case when i.r ? 'deleted_at' then (i.r ->> 'deleted_at')::timestamptz else t.deleted_at end,
        sort_order = case when i.r ? 'sort_order' then (i.r ->> 'sort_order')::double precision else t.sort_order end,
        last_modified_by = case when i.r ? 'last_modified_by' then i.r ->> 'last_modified_by' else t.last_modified_by end
    from incoming as i
    where t.id = i.r ->> 'id' and i.stamp > t.updated_at;
    get diagnostics written = row_count;
    return written;
end;
$$;

revoke all on function public.upsert_prompt_categories_guarded(jsonb) from public, anon;
revoke all on function public.upsert_prompt_entries_guarded(jsonb) from public, anon;
revoke all on function public.patch_prompt_categories_guarded(jsonb) from public, anon;
revoke all on function public.patch_prompt_entries_guarded(jsonb) from public, anon;
grant execute on function public.upsert_prompt_categories_guarded(jsonb) to authenticated;
grant execute on function public.upsert_prompt_entries_guarded(jsonb) to authenticated;
grant execute on function public.patch_prompt_categories_guarded(jsonb) to authenticated;
grant execute on function public.patch_prompt_entries_guarded(jsonb) to authenticated;
