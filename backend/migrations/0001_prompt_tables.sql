-- Tables of the synced library. Every row belongs to one account (user_id); row-level
-- security lets a signed-in user read and write only their own rows.

create table if not exists public.prompt_categories (
    id               text primary key,
    user_id          uuid not null default auth.uid() references auth.users (id) on delete cascade,
    origin_id        text not null,
    name             text not null,
    color            bigint not null,
    icon             bigint not null,
    created_at       timestamptz not null,
    updated_at       timestamptz not null,
    deleted_at       timestamptz,
    sort_order       double precision not null,
    last_modified_by text
);

create table if not exists public.prompt_entries (
    id               text primary key,
    user_id          uuid not null default auth.uid() references auth.users (id) on delete cascade,
    origin_id        text not null,
    category_id      text not null,
    title            text not null,
    prompt           text not null,
    created_at       timestamptz not null,
    updated_at       timestamptz not null,
    deleted_at       timestamptz,
    sort_order       double precision not null,
    last_modified_by text
);

create index if not exists prompt_categories_user_sort on public.prompt_categories (user_id, sort_order);
create index if not exists prompt_categories_user_origin on public.prompt_categories (user_id, origin_id);
create index if not exists prompt_entries_user_sort on public.prompt_entries (user_id, sort_order);
create index if not exists prompt_entries_user_origin on public.prompt_entries (user_id, origin_id);

alter table public.prompt_categories enable row level security;
alter table public.prompt_entries enable row level security;

-- Signed-in users only; the anonymous role gets nothing.
revoke all on public.prompt_categories from anon;
revoke all on public.prompt_entries from anon;
grant select, insert, update, delete on public.prompt_categories to authenticated;
grant select, insert, update, delete on public.prompt_entries to authenticated;

drop policy if exists "own categories: select" on public.prompt_categories;
drop policy if exists "own categories: insert" on public.prompt_categories;
drop policy if exists "own categories: update" on public.prompt_categories;
drop policy if exists "own categories: delete" on public.prompt_categories;
create policy "own categories: select" on public.prompt_categories
    for select to authenticated using (user_id = (select auth.uid()));
create policy "own categories: insert" on public.prompt_categories
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy "own categories: update" on public.prompt_categories
    for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
create policy "own categories: delete" on public.prompt_categories
    for delete to authenticated using (user_id = (select auth.uid()));

drop policy if exists "own prompts: select" on public.prompt_entries;
drop policy if exists "own prompts: insert" on public.prompt_entries;
drop policy if exists "own prompts: update" on public.prompt_entries;
drop policy if exists "own prompts: delete" on public.prompt_entries;
create policy "own prompts: select" on public.prompt_entries
    for select to authenticated using (user_id = (select auth.uid()));
create policy "own prompts: insert" on public.prompt_entries
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy "own prompts: update" on public.prompt_entries
    for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
create policy "own prompts: delete" on public.prompt_entries
    for delete to authenticated using (user_id = (select auth.uid()));
