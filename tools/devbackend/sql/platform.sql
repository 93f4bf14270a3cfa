-- What the hosted platform provides before the project's own migrations run: the roles
-- the REST layer switches to, the auth schema with its users and sessions, auth.uid()
-- and friends reading the claims of the current request, and the sync service's
-- replication state. Only the local development backend loads this file.

do $$
begin
    if not exists (select 1 from pg_roles where rolname = 'anon') then create role anon nologin; end if;
    if not exists (select 1 from pg_roles where rolname = 'authenticated') then create role authenticated nologin; end if;
    if not exists (select 1 from pg_roles where rolname = 'service_role') then create role service_role nologin bypassrls; end if;
end;
$$;

create schema if not exists extensions;
create extension if not exists pgcrypto with schema extensions;

create schema if not exists auth;
grant usage on schema auth to anon, authenticated, service_role;
grant usage on schema public to anon, authenticated, service_role;

create table if not exists auth.users (
    id                   uuid primary key,
    email                text not null unique,
    encrypted_password   text,
    email_confirmed_at   timestamptz,
    confirmation_token   text,
    confirmation_sent_at timestamptz,
    recovery_sent_at     timestamptz,
    last_sign_in_at      timestamptz,
    raw_app_meta_data    jsonb not null default '{}'::jsonb,
    raw_user_meta_data   jsonb not null default '{}'::jsonb,
    created_at           timestamptz not null default now(),
    updated_at           timestamptz not null default now()
);

create table if not exists auth.sessions (
    id         uuid primary key,
    user_id    uuid not null references auth.users (id) on delete cascade,
    created_at timestamptz not null default now()
);

-- Refresh tokens are single use; parent links a rotated token to the one it replaced.
create table if not exists auth.refresh_tokens (
    token      text primary key,
    session_id uuid not null references auth.sessions (id) on delete cascade,
    parent     text,
    revoked    boolean not null default false,
    created_at timestamptz not null default now()
);

-- Pending OAuth (PKCE) flows: the code handed to the redirect and the challenge to check.
create table if not exists auth.flow_state (
    auth_code      uuid primary key,
    user_id        uuid not null references auth.users (id) on delete cascade,
    code_challenge text not null,
    method         text not null,
    provider       text not null,
    created_at     timestamptz not null default now()
);

create or replace function auth.jwt() returns jsonb
language sql stable as $$
    select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

create or replace function auth.uid() returns uuid
language sql stable as $$
    select nullif(coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''), auth.jwt() ->> 'sub'), '')::uuid
$$;

create or replace function auth.role() returns text
language sql stable as $$
    select coalesce(nullif(current_setting('request.jwt.claim.role', true), ''), auth.jwt() ->> 'role')
$$;

grant execute on function auth.jwt(), auth.uid(), auth.role() to anon, authenticated, service_role;

-- Replication state of the sync service: per bucket the last row image sent, and an
-- append-only operation log whose checksums add up to the bucket checksum.
create schema if not exists devsync;

create table if not exists devsync.ops (
    op_id       bigserial primary key,
    bucket      text not null,
    op          text not null,
    object_type text,
    object_id   text,
    data        text,
    checksum    bigint not null
);
create index if not exists ops_bucket on devsync.ops (bucket, op_id);

create table if not exists devsync.row_state (
    bucket      text not null,
    object_type text not null,
    object_id   text not null,
    data        text not null,
    primary key (bucket, object_type, object_id)
);

create table if not exists devsync.write_checkpoints (
    user_id    uuid not null,
    client_id  text not null,
    checkpoint bigint not null,
    primary key (user_id, client_id)
);

create or replace function devsync.op_checksum(op text, object_type text, object_id text, data text) returns bigint
language sql immutable as $$
    select ('x' || substr(md5(op || '/' || coalesce(object_type, '') || '/' || coalesce(object_id, '') || '/' || coalesce(data, '')), 1, 8))::bit(32)::bigint
$$;

-- A row as the sync service sends it: times as "YYYY-MM-DD hh:mm:ss.sssZ" in UTC,
-- booleans as 1/0, everything else as its JSON value.
create or replace function devsync.row_json(tbl regclass, j jsonb) returns text
language sql stable as $$
    select jsonb_object_agg(a.attname,
        case
            when j -> a.attname is null or j -> a.attname = 'null'::jsonb then 'null'::jsonb
            when a.atttypid = 'timestamptz'::regtype then to_jsonb(
                to_char((j ->> a.attname)::timestamptz at time zone 'UTC',
                        case when extract(microseconds from (j ->> a.attname)::timestamptz)::bigint % 1000 = 0
                             then 'YYYY-MM-DD HH24:MI:SS.MS' else 'YYYY-MM-DD HH24:MI:SS.US' end) || 'Z')
            when a.atttypid = 'bool'::regtype then to_jsonb(case when (j ->> a.attname)::boolean then 1 else 0 end)
            else j -> a.attname
        end)::text
    from pg_attribute a
    where a.attrelid = tbl and a.attnum > 0 and not a.attisdropped
$$;

create or replace function devsync.bucket_of(uid uuid) returns text
language sql immutable as $$ select 'user_prompts["' || uid::text || '"]' $$;

-- Brings one user's whole bucket up to date with the tables: a PUT for every new or
-- changed row, a REMOVE for every row that is gone. Reads all of the user's rows, so it
-- runs once per user (rows written before the change log existed); after that
-- devsync.replicate follows the change log.
create or replace function devsync.replicate_all(uid uuid) returns bigint
language plpgsql as $$
declare
    b text := devsync.bucket_of(uid);
    last_op bigint;
begin
    create temporary table if not exists replicate_current
        (object_type text, object_id text, data text) on commit delete rows;
    delete from replicate_current;
    insert into replicate_current
        select 'prompt_categories', c.id, devsync.row_json('public.prompt_categories', to_jsonb(c))
        from public.prompt_categories c where c.user_id = uid
        union all
        select 'prompt_entries', e.id, devsync.row_json('public.prompt_entries', to_jsonb(e))
        from public.prompt_entries e where e.user_id = uid;

    insert into devsync.ops (bucket, op, object_type, object_id, data, checksum)
        select b, 'PUT', c.object_type, c.object_id, c.data, devsync.op_checksum('PUT', c.object_type, c.object_id, c.data)
        from replicate_current c
        left join devsync.row_state s on s.bucket = b and s.object_type = c.object_type and s.object_id = c.object_id
        where s.data is distinct from c.data
        order by c.object_type, c.object_id;
    insert into devsync.ops (bucket, op, object_type, object_id, data, checksum)
        select b, 'REMOVE', s.object_type, s.object_id, null, devsync.op_checksum('REMOVE', s.object_type, s.object_id, null)
        from devsync.row_state s
        where s.bucket = b and not exists
            (select 1 from replicate_current c where c.object_type = s.object_type and c.object_id = s.object_id)
        order by s.object_type, s.object_id;

    delete from devsync.row_state where bucket = b;
    insert into devsync.row_state select b, c.object_type, c.object_id, c.data from replicate_current c;
    delete from replicate_current;

    select max(op_id) into last_op from devsync.ops where bucket = b;
    return coalesce(last_op, 0);
end;
$$;

-- The rows written since they were last replicated, by user: filled by triggers on the
-- synced tables (see devsync.watch_tables), emptied by devsync.replicate. Replicating only
-- these keeps the cost of a change independent of how many rows its account holds.
create table if not exists devsync.pending (
    user_id     uuid not null,
    object_type text not null,
    object_id   text not null,
    primary key (user_id, object_type, object_id)
);

-- Users whose bucket has been replicated whole once.
create table if not exists devsync.replicated_users (
    user_id uuid primary key
);

create or replace function devsync.note_change() returns trigger
language plpgsql security definer set search_path = devsync, pg_temp as $$
begin
    if tg_op in ('INSERT', 'UPDATE') then
        insert into devsync.pending values (new.user_id, tg_table_name, new.id) on conflict do nothing;
    end if;
    if tg_op in ('UPDATE', 'DELETE') then
        insert into devsync.pending values (old.user_id, tg_table_name, old.id) on conflict do nothing;
    end if;
    return null;
end;
$$;

-- Run after the migrations, which create the synced tables.
create or replace function devsync.watch_tables() returns void
language plpgsql as $$
begin
    drop trigger if exists devsync_note_change on public.prompt_categories;
    drop trigger if exists devsync_note_change on public.prompt_entries;
    create trigger devsync_note_change after insert or update or delete on public.prompt_categories
        for each row execute function devsync.note_change();
    create trigger devsync_note_change after insert or update or delete on public.prompt_entries
        for each row execute function devsync.note_change();
end;
$$;

-- Brings one user's bucket up to date with the rows written since the last call: a PUT
-- for every new or changed row, a REMOVE for every row that is gone (or went to another
-- user). Returns the bucket's last op id.
create or replace function devsync.replicate(uid uuid) returns bigint
language plpgsql as $$
declare
    b text := devsync.bucket_of(uid);
    last_op bigint;
    changed record;
    fresh text;
    stored text;
begin
    if not exists (select 1 from devsync.replicated_users where user_id = uid) then
        delete from devsync.pending where user_id = uid;
        insert into devsync.replicated_users values (uid) on conflict do nothing;
        return devsync.replicate_all(uid);
    end if;
    -- Row by row: few rows change at a time, and each step is a key lookup.
    for changed in delete from devsync.pending as p where p.user_id = uid returning p.object_type, p.object_id loop
        if changed.object_type = 'prompt_entries' then
            select devsync.row_json('public.prompt_entries', to_jsonb(e)) into fresh
            from public.prompt_entries e where e.id = changed.object_id and e.user_id = uid;
        else
            select devsync.row_json('public.prompt_categories', to_jsonb(c)) into fresh
            from public.prompt_categories c where c.id = changed.object_id and c.user_id = uid;
        end if;
        select s.data into stored from devsync.row_state s
        where s.bucket = b and s.object_type = changed.object_type and s.object_id = changed.object_id;
        if fresh is not null and fresh is distinct from stored then
            insert into devsync.ops (bucket, op, object_type, object_id, data, checksum)
            values (b, 'PUT', changed.object_type, changed.object_id, fresh,
                    devsync.op_checksum('PUT', changed.object_type, changed.object_id, fresh));
            insert into devsync.row_state values (b, changed.object_type, changed.object_id, fresh)
            on conflict (bucket, object_type, object_id) do update set data = excluded.data;
        elsif fresh is null and stored is not null then
            insert into devsync.ops (bucket, op, object_type, object_id, data, checksum)
            values (b, 'REMOVE', changed.object_type, changed.object_id, null,
                    devsync.op_checksum('REMOVE', changed.object_type, changed.object_id, null));
            delete from devsync.row_state s
            where s.bucket = b and s.object_type = changed.object_type and s.object_id = changed.object_id;
        end if;
        fresh := null;
        stored := null;
    end loop;

    select max(op_id) into last_op from devsync.ops where bucket = b;
    return coalesce(last_op, 0);
end;
$$;

-- The project's migrations this database has run, by file name, as the hosted platform's
-- migration history keeps them: each runs once, and a database that a newer version of
-- the backend migrated is recognised (see BackendDatabase::load).
create schema if not exists devbackend;
create table if not exists devbackend.applied_migrations (
    name       text primary key,
    applied_at timestamptz not null default now()
);
