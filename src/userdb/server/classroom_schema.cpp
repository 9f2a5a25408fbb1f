#include "userdb/server/classroom_schema.h"

namespace lrv::userdb {

// Passwords arrive folded to upper case (the login ignores letter case) and are kept as
// pgcrypto's salted hash. Scores are written under a shared advisory lock that clearing takes
// exclusively, so clearing is refused while a machine is writing instead of waiting for it.
// "@crypto@" stands for the schema of pgcrypto. The functions run as the schema's owner with a
// fixed search path; the client role gets EXECUTE on the callable ones only.
const char* const kClassroomSchemaSql = R"SQL(
CREATE TABLE lorvanta.settings (name text PRIMARY KEY, value text NOT NULL);
INSERT INTO lorvanta.settings VALUES ('schema_version', '1');

CREATE TABLE lorvanta.profiles (
    id bigserial PRIMARY KEY,
    first_name text NOT NULL,
    last_name text NOT NULL,
    name_key text NOT NULL UNIQUE,
    password_hash text,
    face integer NOT NULL DEFAULT 1);

CREATE TABLE lorvanta.scores (
    id bigserial PRIMARY KEY,
    row_key text NOT NULL UNIQUE,
    profile_id bigint NOT NULL REFERENCES lorvanta.profiles,
    t_name text, t_activity text, t_subject text,
    text_score text, number_score text, n_date text, n_time text,
    received timestamptz NOT NULL DEFAULT now());
CREATE INDEX scores_name ON lorvanta.scores (t_name);
CREATE INDEX scores_activity ON lorvanta.scores (t_activity);
CREATE INDEX scores_subject ON lorvanta.scores (t_subject);

CREATE FUNCTION lorvanta.password_ok(p_hash text, p_typed text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = lorvanta, pg_temp AS $$
    SELECT CASE WHEN p_hash IS NULL THEN coalesce(p_typed, '') = ''
                ELSE @crypto@.crypt(coalesce(p_typed, ''), p_hash) = p_hash END
$$;

CREATE FUNCTION lorvanta.hash_of(p_password text) RETURNS text
LANGUAGE sql VOLATILE SET search_path = lorvanta, pg_temp AS $$
    SELECT CASE WHEN coalesce(p_password, '') = '' THEN NULL
                ELSE @crypto@.crypt(p_password, @crypto@.gen_salt('bf')) END
$$;

CREATE FUNCTION lorvanta.admin_check(p_password text) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = lorvanta, pg_temp AS $$
DECLARE h text;
BEGIN
    SELECT password_hash INTO h FROM lorvanta.profiles ORDER BY id LIMIT 1;
    IF NOT FOUND OR NOT lorvanta.password_ok(h, p_password) THEN
        RAISE EXCEPTION 'The administrator''s password is not right.' USING ERRCODE = '28P01';
    END IF;
END
$$;

CREATE FUNCTION lorvanta.schema_version() RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
    SELECT value::integer FROM lorvanta.settings WHERE name = 'schema_version'
$$;

CREATE FUNCTION lorvanta.list_profiles()
RETURNS TABLE (id bigint, first_name text, last_name text, face integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
    SELECT id, first_name, last_name, face FROM lorvanta.profiles ORDER BY id
$$;

CREATE FUNCTION lorvanta.check_password(p_id bigint, p_typed text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
    SELECT coalesce((SELECT lorvanta.password_ok(password_hash, p_typed)
                     FROM lorvanta.profiles WHERE id = p_id), false)
$$;

CREATE FUNCTION lorvanta.add_profile(p_first text, p_last text, p_key text, p_password text,
                                     p_face integer) RETURNS bigint
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
    INSERT INTO lorvanta.profiles (first_name, last_name, name_key, password_hash, face)
    VALUES (p_first, p_last, p_key, lorvanta.hash_of(p_password), p_face)
    ON CONFLICT (name_key) DO NOTHING
    RETURNING id
$$;

-- 0 changed, 1 not allowed (wrong password or no such profile), 2 the new name is taken.
CREATE FUNCTION lorvanta.update_profile(p_id bigint, p_old text, p_first text, p_last text,
                                        p_key text, p_password text, p_face integer)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE h text;
BEGIN
    SELECT password_hash INTO h FROM lorvanta.profiles WHERE id = p_id FOR UPDATE;
    IF NOT FOUND OR NOT lorvanta.password_ok(h, p_old) THEN
        RETURN 1;
    END IF;
    BEGIN
        UPDATE lorvanta.profiles
        SET first_name = p_first, last_name = p_last, name_key = p_key,
            password_hash = lorvanta.hash_of(p_password), face = p_face
        WHERE id = p_id;
    EXCEPTION WHEN unique_violation THEN
        RETURN 2;
    END;
    RETURN 0;
END
$$;

-- 1 stored, 0 stored before (the same row key), -1 no profile of that name.
CREATE FUNCTION lorvanta.add_score(p_row_key text, p_name_key text, p_name text,
                                   p_activity text, p_subject text, p_text text,
                                   p_number text, p_date text, p_time text)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE pid bigint; n integer;
BEGIN
    PERFORM pg_advisory_xact_lock_shared(hashtext('lorvanta.scores'));
    SELECT id INTO pid FROM lorvanta.profiles WHERE name_key = p_name_key;
    IF NOT FOUND THEN
        RETURN -1;
    END IF;
    INSERT INTO lorvanta.scores (row_key, profile_id, t_name, t_activity, t_subject, text_score,
                                 number_score, n_date, n_time)
    VALUES (p_row_key, pid, p_name, p_activity, p_subject, p_text, p_number, p_date, p_time)
    ON CONFLICT (row_key) DO NOTHING;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

CREATE FUNCTION lorvanta.admin_students(p_password text)
RETURNS TABLE (id bigint, name text, face integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
BEGIN
    PERFORM lorvanta.admin_check(p_password);
    RETURN QUERY SELECT p.id, p.first_name || ' ' || p.last_name, p.face
                 FROM lorvanta.profiles p ORDER BY p.id;
END
$$;

-- p_what 0: activities, 1: subjects; each once, in the order of its first score.
CREATE FUNCTION lorvanta.admin_names(p_password text, p_what integer)
RETURNS TABLE (name text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
BEGIN
    PERFORM lorvanta.admin_check(p_password);
    IF p_what = 0 THEN
        RETURN QUERY SELECT s.t_activity FROM lorvanta.scores s WHERE s.t_activity IS NOT NULL
                     GROUP BY s.t_activity ORDER BY min(s.id);
    ELSE
        RETURN QUERY SELECT s.t_subject FROM lorvanta.scores s WHERE s.t_subject IS NOT NULL
                     GROUP BY s.t_subject ORDER BY min(s.id);
    END IF;
END
$$;

CREATE FUNCTION lorvanta.admin_scores(p_password text, p_view integer, p_parent text,
                                      p_node text)
RETURNS TABLE (first text, text_score text, number_score text, n_date text, n_time text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
BEGIN
    PERFORM lorvanta.admin_check(p_password);
    IF p_view = 0 THEN
        RETURN QUERY SELECT s.t_subject, s.text_score, s.number_score, s.n_date, s.n_time
                     FROM lorvanta.scores s WHERE s.t_name = p_parent AND s.t_activity = p_node
                     ORDER BY s.id;
    ELSIF p_view = 1 THEN
        RETURN QUERY SELECT s.t_name, s.text_score, s.number_score, s.n_date, s.n_time
                     FROM lorvanta.scores s WHERE s.t_activity = p_parent AND s.t_subject = p_node
                     ORDER BY s.id;
    ELSE
        RETURN QUERY SELECT s.t_activity, s.text_score, s.number_score, s.n_date, s.n_time
                     FROM lorvanta.scores s WHERE s.t_subject = p_parent AND s.t_name = p_node
                     ORDER BY s.id;
    END IF;
END
$$;

CREATE FUNCTION lorvanta.admin_clear(p_password text) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE copy text; n integer := 1;
BEGIN
    PERFORM lorvanta.admin_check(p_password);
    IF NOT pg_try_advisory_xact_lock(hashtext('lorvanta.scores')) THEN
        RAISE EXCEPTION 'Another machine is writing a score just now; nothing was cleared.'
            USING ERRCODE = '55P03';
    END IF;
    copy := 'cleared_' || to_char(clock_timestamp(), 'YYYY_MM_DD_HH24_MI_SS');
    WHILE to_regclass('lorvanta.' || quote_ident(copy || '_scores')) IS NOT NULL LOOP
        n := n + 1;
        copy := 'cleared_' || to_char(clock_timestamp(), 'YYYY_MM_DD_HH24_MI_SS') || '_' || n;
    END LOOP;
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.profiles', copy || '_profiles');
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.scores', copy || '_scores');
    DELETE FROM lorvanta.scores;
    DELETE FROM lorvanta.profiles;
    RETURN copy;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA lorvanta FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA lorvanta FROM PUBLIC;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA lorvanta FROM PUBLIC;
GRANT USAGE ON SCHEMA lorvanta TO lorvanta_client;
GRANT EXECUTE ON FUNCTION
    lorvanta.schema_version(), lorvanta.list_profiles(), lorvanta.check_password(bigint, text),
    lorvanta.add_profile(text, text, text, text, integer),
    lorvanta.update_profile(bigint, text, text, text, text, text, integer),
    lorvanta.add_score(text, text, text, text, text, text, text, text, text),
    lorvanta.admin_students(text), lorvanta.admin_names(text, integer),
    lorvanta.admin_scores(text, integer, text, text), lorvanta.admin_clear(text)
TO lorvanta_client;
)SQL";

// Version 2: answers per phrase, forwarded like the scores and read back one student at a time
// (that student's password or the administrator's). Renaming a profile now carries its rows'
// names with it, and clearing copies the answers too. Applied on top of version 1, both to a
// new server and to one set up before.
const char* const kClassroomUpgradeTo2Sql = R"SQL(
CREATE TABLE lorvanta.answers (
    id bigserial PRIMARY KEY,
    row_key text NOT NULL UNIQUE,
    profile_id bigint NOT NULL REFERENCES lorvanta.profiles,
    t_name text, subject_file text, phrase bigint, right_answer boolean,
    n_date text, n_time text,
    received timestamptz NOT NULL DEFAULT now());
CREATE INDEX answers_due ON lorvanta.answers (profile_id, subject_file, phrase, n_date, n_time, id);

-- 1 stored, 0 stored before (the same row key), -1 no profile of that name.
CREATE FUNCTION lorvanta.add_answer(p_row_key text, p_name_key text, p_name text,
                                    p_subject_file text, p_phrase bigint, p_right boolean,
                                    p_date text, p_time text)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE pid bigint; n integer;
BEGIN
    PERFORM pg_advisory_xact_lock_shared(hashtext('lorvanta.scores'));
    SELECT id INTO pid FROM lorvanta.profiles WHERE name_key = p_name_key;
    IF NOT FOUND THEN
        RETURN -1;
    END IF;
    INSERT INTO lorvanta.answers (row_key, profile_id, t_name, subject_file, phrase,
                                  right_answer, n_date, n_time)
    VALUES (p_row_key, pid, p_name, p_subject_file, p_phrase, p_right, p_date, p_time)
    ON CONFLICT (row_key) DO NOTHING;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- One student's answers phrase by phrase, each phrase's in the order they arrived. Needs that
-- student's password or the administrator's; no such student reads as not allowed too.
CREATE FUNCTION lorvanta.student_answers(p_name_key text, p_password text)
RETURNS TABLE (subject_file text, phrase bigint, right_answer boolean, n_date text, n_time text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE pid bigint; h text;
BEGIN
    SELECT p.id, p.password_hash INTO pid, h FROM lorvanta.profiles p WHERE p.name_key = p_name_key;
    IF NOT FOUND OR NOT lorvanta.password_ok(h, p_password) THEN
        PERFORM lorvanta.admin_check(p_password);
    END IF;
    RETURN QUERY SELECT a.subject_file, a.phrase, a.right_answer, a.n_date, a.n_time
                 FROM lorvanta.answers a WHERE a.profile_id = pid
                 ORDER BY a.subject_file, a.phrase, a.id;
END
$$;

CREATE OR REPLACE FUNCTION lorvanta.update_profile(p_id bigint, p_old text, p_first text,
                                                   p_last text, p_key text, p_password text,
                                                   p_face integer)
RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE h text;
BEGIN
    SELECT password_hash INTO h FROM lorvanta.profiles WHERE id = p_id FOR UPDATE;
    IF NOT FOUND OR NOT lorvanta.password_ok(h, p_old) THEN
        RETURN 1;
    END IF;
    BEGIN
        UPDATE lorvanta.profiles
        SET first_name = p_first, last_name = p_last, name_key = p_key,
            password_hash = lorvanta.hash_of(p_password), face = p_face
        WHERE id = p_id;
    EXCEPTION WHEN unique_violation THEN
        RETURN 2;
    END;
    UPDATE lorvanta.scores SET t_name = p_first || ' ' || p_last WHERE profile_id = p_id;
    UPDATE lorvanta.answers SET t_name = p_first || ' ' || p_last WHERE profile_id = p_id;
    RETURN 0;
END
$$;

CREATE OR REPLACE FUNCTION lorvanta.admin_clear(p_password text) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = lorvanta, pg_temp AS $$
DECLARE copy text; n integer := 1;
BEGIN
    PERFORM lorvanta.admin_check(p_password);
    IF NOT pg_try_advisory_xact_lock(hashtext('lorvanta.scores')) THEN
        RAISE EXCEPTION 'Another machine is writing a score just now; nothing was cleared.'
            USING ERRCODE = '55P03';
    END IF;
    copy := 'cleared_' || to_char(clock_timestamp(), 'YYYY_MM_DD_HH24_MI_SS');
    WHILE to_regclass('lorvanta.' || quote_ident(copy || '_scores')) IS NOT NULL LOOP
        n := n + 1;
        copy := 'cleared_' || to_char(clock_timestamp(), 'YYYY_MM_DD_HH24_MI_SS') || '_' || n;
    END LOOP;
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.profiles', copy || '_profiles');
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.scores', copy || '_scores');
    EXECUTE format('CREATE TABLE lorvanta.%I AS SELECT * FROM lorvanta.answers', copy || '_answers');
    DELETE FROM lorvanta.answers;
    DELETE FROM lorvanta.scores;
    DELETE FROM lorvanta.profiles;
    RETURN copy;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA lorvanta FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA lorvanta FROM PUBLIC;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA lorvanta FROM PUBLIC;
GRANT EXECUTE ON FUNCTION
    lorvanta.add_answer(text, text, text, text, bigint, boolean, text, text),
    lorvanta.student_answers(text, text),
    lorvanta.update_profile(bigint, text, text, text, text, text, integer),
    lorvanta.admin_clear(text)
TO lorvanta_client;
UPDATE lorvanta.settings SET value = '2' WHERE name = 'schema_version';
)SQL";

}  // namespace lrv::userdb
